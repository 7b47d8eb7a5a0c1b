// Putting an export in its place, whole or not at all: each name found once, then written.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace platform {

// Where an export's name lands, found before anything is written: its links followed (a
// dangling one to the file it would make) to a folder and a name in it, and what is there.
struct target {
    std::string path;      // the name as given
    std::string folder;    // the folder that holds or would hold the file, "" for the current
    std::string name;      // the file's name in that folder
    std::string identity;  // equal for two targets that are one file, by whatever names
    bool exists = false;   // whether something is there; what it is follows
    bool folder_named = false;  // an existing folder, or a name that ends in a separator
    bool regular = false;  // a regular file that folder and name reach (not a device, a FIFO,
                           // nor a file that only the system's own links reach)
    int write_error = 0;   // why the user may not write the existing file, or 0
    unsigned keep = 0;     // what a new file takes over from the old one: this system's
                           // permission bits or attributes
};

// Follows path to where it lands and says what is there: 0, or the errno that stops it,
// such as ENOENT for a missing folder, ENOTDIR, EACCES, ELOOP or ENAMETOOLONG. No
// descriptor of the program's own is open meanwhile, so none shows through /dev/fd/N.
int find_target(const std::string& path, target& found);

// Whether two found targets are one file: the same existing file, or the same place for a
// file yet to be made.
inline bool same_file(const target& a, const target& b) { return a.identity == b.identity; }

// What fills an export's stream; false when it could not, with errno set where known.
using export_writer = std::function<bool(std::FILE*)>;

// Writes what write puts into a stream to the target and returns 0, or the errno of what
// failed. The program's own standard output or error, by any name of it (/dev/stdout,
// /dev/fd/2, another name of the same file), is written through its descriptor: after what
// the program printed there, appending where it was opened to append, and never replaced.
// A regular file is written beside it under a temporary name (a shorter one where the name
// leaves no room for a suffix), made to reach the disk, and renamed over it once complete,
// so a failed export, or one ended by a signal, leaves nothing behind and a previous file
// stays as it was. A device or a FIFO is written directly and never removed, and so is a
// writable file in a folder where no temporary file can be made.
int put_in_place(const target& t, const export_writer& write);

}  // namespace platform
