// Where a name finally lands, on POSIX systems: its links followed to the file they reach
// or would create.
#pragma once

#include <sys/stat.h>

#include <string>

namespace platform {

// The place a name lands: the open folder that holds (or would hold) the file, the file's
// name in that folder, and the file itself when it exists.
struct landing {
    landing() = default;
    ~landing();
    landing(const landing&) = delete;
    landing& operator=(const landing&) = delete;

    int folder = -1;      // a descriptor of the folder, closed with the landing
    std::string name;     // the file's name in folder
    bool exists = false;  // whether the file exists; info is its status
    struct stat info {};
    // False when only the system's own links reach the file, such as /proc/self/fd/N for a
    // pipe or a deleted file: folder and name then say nothing of it.
    bool by_name = true;
};

// Follows path, links included (a dangling one to the file it would create), to where it
// lands, without ever making the name longer than it is. 0, or the errno that stops it:
// ENOENT for a missing folder, ENOTDIR, EACCES, ELOOP, ENAMETOOLONG.
int land(const std::string& path, landing& place);

// Whether two existing files are one: the same device and inode.
bool same_identity(const struct stat& a, const struct stat& b);

}  // namespace platform
