// Following a name to where it lands, on POSIX systems: one folder and one name at a time,
// each link read from the folder it sits in, so no path is ever built longer than a link.
#include "landing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform {

namespace {

// A folder is opened only to look names up in it, which needs no permission to read it.
#ifdef O_PATH
constexpr int folder_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// The most links followed for one name, as Linux allows.
constexpr int max_links = 40;

// The longest link text read; longer is no name the system could open.
constexpr std::size_t max_link_text = 65536;

// Splits a path into its folder ("." when it names none) and its last name. Trailing
// slashes are dropped; the root itself is "/" and ".".
void split(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) {
        folder = "/";
        name = ".";
        return;
    }
    const std::size_t slash = path.rfind('/', end);
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    folder = start == 0 ? "." : path.substr(0, start);
    name = path.substr(start, end + 1 - start);
}

// The text of the link name in folder; false with errno set.
bool read_link(int folder, const std::string& name, std::string& text) {
    for (std::size_t size = 256; size <= max_link_text; size *= 2) {
        std::vector<char> buf(size);
        const ssize_t n = readlinkat(folder, name.c_str(), buf.data(), size);
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < size) {
            text.assign(buf.data(), static_cast<std::size_t>(n));
            return true;
        }
    }
    errno = ENAMETOOLONG;
    return false;
}

// Follows the text of path from the folder base (AT_FDCWD for the current folder) to its
// last folder and name, links included; 0 or an errno. Sets place's folder and name, and
// exists and info for what is there.
int follow(std::string path, landing& place) {
    int base = AT_FDCWD;
    for (int links = 0;; ++links) {
        std::string folder_part;
        split(path, folder_part, place.name);
        place.folder = openat(base, folder_part.c_str(), folder_flags);
        if (base != AT_FDCWD) close(base);
        if (place.folder < 0) return errno;
        place.exists =
            fstatat(place.folder, place.name.c_str(), &place.info, AT_SYMLINK_NOFOLLOW) == 0;
        if (!place.exists) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(place.info.st_mode)) return 0;
        if (links == max_links) return ELOOP;
        if (!read_link(place.folder, place.name, path)) return errno;
        base = place.folder;  // a relative link starts from the folder it sits in
        place.folder = -1;
    }
}

}  // namespace

landing::~landing() {
    if (folder >= 0) close(folder);
}

bool same_identity(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The system's own lookup says whether the file exists and what it is; the walk by the
// links' text says where it is or would be made. The two differ only for the system's own
// links (/proc/self/fd/N), whose text does not always name the file.
int land(const std::string& path, landing& place) {
    if (path.empty()) return ENOENT;
    struct stat reached {};
    const bool exists = stat(path.c_str(), &reached) == 0;
    if (!exists && errno != ENOENT) return errno;
    if (const int error = follow(path, place)) return error;
    if (!exists) return 0;
    place.by_name = place.exists && same_identity(place.info, reached);
    place.exists = true;
    place.info = reached;
    return 0;
}

}  // namespace platform
