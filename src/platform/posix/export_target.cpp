// Where an export lands on POSIX systems, and writing there directly: names followed link by
// link as text, and files told apart by device and inode.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/export_steps.h"
#include "platform/posix/stat_identity.h"

namespace platform {

namespace {

// The most links followed for one name, as Linux allows.
constexpr int max_links = 40;

// The longest link text read; longer is no name the system could open.
constexpr std::size_t max_link_text = 65536;

// Splits a path into its folder, as a prefix ending in '/' ("" for the current folder), and
// its last name. Trailing slashes are dropped; the root itself is "/" and ".".
void split(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) {
        folder = "/";
        name = ".";
        return;
    }
    const std::size_t slash = path.rfind('/', end);
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    folder = path.substr(0, start);
    name = path.substr(start, end + 1 - start);
}

// The text of the link at path; false with errno set.
bool read_link(const std::string& path, std::string& text) {
    for (std::size_t size = 256; size <= max_link_text; size *= 2) {
        std::vector<char> buf(size);
        const ssize_t n = readlink(path.c_str(), buf.data(), size);
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < size) {
            text.assign(buf.data(), static_cast<std::size_t>(n));
            return true;
        }
    }
    errno = ENAMETOOLONG;
    return false;
}

}  // namespace

// The system's own lookup says whether the file exists and what it is; the walk by the
// links' text says where it is or would be made. The two differ only for the system's own
// links (/proc/self/fd/N), whose text does not always name the file.
int find_target(const std::string& path, target& found) {
    found = target{};
    found.path = path;
    if (path.empty()) return ENOENT;
    struct stat reached {};
    const bool exists = stat(path.c_str(), &reached) == 0;
    if (!exists && errno != ENOENT) return errno;
    std::string walked = path;
    struct stat here {};
    bool by_name = false;
    for (int links = 0;; ++links) {
        split(walked, found.folder, found.name);
        struct stat folder {};
        if (stat(found.folder.empty() ? "." : found.folder.c_str(), &folder) != 0) return errno;
        const std::string file = found.folder + found.name;
        by_name = lstat(file.c_str(), &here) == 0;
        if (!by_name && errno != ENOENT) return errno;
        if (!by_name && !exists) {
            found.identity = {identity_from(folder), found.name};
            found.folder_named = path.back() == '/';
            return 0;
        }
        if (!by_name || !S_ISLNK(here.st_mode)) break;
        if (links == max_links) return ELOOP;
        std::string text;
        if (!read_link(file, text)) return errno;
        // A relative link starts from the folder it sits in.
        walked = !text.empty() && text[0] == '/' ? text : found.folder + text;
    }
    by_name = by_name && here.st_dev == reached.st_dev && here.st_ino == reached.st_ino;
    found.exists = true;
    found.identity = {identity_from(reached), ""};
    found.folder_named = S_ISDIR(reached.st_mode) || path.back() == '/';
    found.regular = S_ISREG(reached.st_mode) && by_name;
    // Only read, write and execute: writing a file takes set-user-ID and set-group-ID away,
    // and the sticky bit means nothing on a file.
    found.keep = reached.st_mode & 0777;
    if (found.regular && access((found.folder + found.name).c_str(), W_OK) != 0)
        found.write_error = errno;
    return 0;
}

int duplicate_output(std::FILE* stream) { return fcntl(fileno(stream), F_DUPFD_CLOEXEC, 0); }

// By the name as given: only it reaches a file that the system's own links alone reach.
int open_directly(const target& t) {
    return open(t.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

}  // namespace platform
