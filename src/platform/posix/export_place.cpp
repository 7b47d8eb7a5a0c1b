// Putting an export in its place on POSIX systems: a temporary file beside the target,
// renamed over it.
#include "platform/export_place.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/file_io.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// The permissions a new file gets: those of open(2) with 0666, under the umask.
mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Writes the export and closes the stream; 0, or the errno of the first failure.
int write_and_close(std::FILE* out, const std::function<bool(std::FILE*)>& write) {
    errno = 0;
    const bool written = write(out);
    const int write_error = errno;
    errno = 0;
    const bool closed = close_written(out);
    if (written && closed) return 0;
    const int error = !written ? write_error : errno;
    return error != 0 ? error : EIO;
}

int write_directly(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return errno;
    return write_and_close(out, write);
}

}  // namespace

int put_in_place(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    struct stat info {};
    const bool exists = stat(path.c_str(), &info) == 0;
    if (!exists && errno == ENOTDIR) return ENOTDIR;  // a file named as if it were a folder
    if (exists && S_ISDIR(info.st_mode)) return EISDIR;
    if (!path.empty() && path.back() == '/') return EISDIR;  // a folder yet to be made
    if (exists && !S_ISREG(info.st_mode)) return write_directly(path, write);
    // Renaming could replace a file its owner made read-only; writing it would fail.
    if (exists && access(path.c_str(), W_OK) != 0) return errno;

    // A symbolic link stays a link: the file it points to is the one replaced.
    fs::path target = path;
    std::error_code failed;
    if (fs::is_symlink(path, failed)) {
        target = fs::weakly_canonical(path, failed);
        if (failed) return failed.value();  // a loop of links, for one
    }
    std::string temporary =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(temporary.data());
    // A writable file in a folder that takes no new names can still be written over.
    if (fd < 0 && errno == EACCES && exists) return write_directly(path, write);
    if (fd < 0) return errno;
    fchmod(fd, exists ? info.st_mode & 07777 : new_file_mode());
    std::FILE* out = fdopen(fd, "wb");
    int error = 0;
    if (!out) {
        error = errno;
        close(fd);
    } else {
        error = write_and_close(out, write);
    }
    if (error == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) unlink(temporary.c_str());
    return error;
}

}  // namespace platform
