// Putting an export in its place on POSIX systems: a temporary file beside the file the name
// lands on, renamed over it; the program's own output through its descriptor.
#include "platform/export_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "landing.h"
#include "platform/export_stream.h"
#include "platform/file_io.h"
#include "temporary_file.h"

namespace platform {

namespace {

int write_directly(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd < 0 ? errno : write_to_descriptor(fd, write);
}

// Standard output or error when the file is one of them, else nullptr.
std::FILE* console_stream(const struct stat& file) {
    struct stat console {};
    if (fstat(STDOUT_FILENO, &console) == 0 && same_identity(console, file)) return stdout;
    if (fstat(STDERR_FILENO, &console) == 0 && same_identity(console, file)) return stderr;
    return nullptr;
}

// A copy of the descriptor shares its place in the file and its way of writing (appending
// or not) with the one the shell opened; only the copy is closed.
int write_through(std::FILE* console, const std::function<bool(std::FILE*)>& write) {
    if (std::fflush(console) != 0) return errno;
    const int fd = fcntl(fileno(console), F_DUPFD_CLOEXEC, 0);
    return fd < 0 ? errno : write_to_descriptor(fd, write);
}

// Writes a new file under a temporary name in the landing's folder and renames it over the
// landing's name. An existing file keeps its read, write and execute bits; a new one gets
// open(2)'s 0666 under the umask.
int replace(const std::string& path, const landing& place,
            const std::function<bool(std::FILE*)>& write) {
    const int fd = make_temporary(place.folder, place.name, place.exists ? 0600 : 0666);
    // A writable file in a folder that takes no new names can still be written over.
    if (fd < 0 && errno == EACCES && place.exists) return write_directly(path, write);
    if (fd < 0) return errno;
    // Only read, write and execute: writing a file takes set-user-ID and set-group-ID away,
    // and the sticky bit means nothing on a file.
    if (place.exists) fchmod(fd, place.info.st_mode & 0777);
    const int error = write_to_descriptor(fd, write);
    if (error != 0) {
        discard_temporary();
        return error;
    }
    return keep_temporary(place.name);
}

}  // namespace

int put_in_place(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    landing place;
    if (const int error = land(path, place)) return error;
    if (place.exists) {
        if (std::FILE* console = console_stream(place.info)) return write_through(console, write);
        if (S_ISDIR(place.info.st_mode)) return EISDIR;
    }
    if (path.back() == '/') return EISDIR;  // a folder yet to be made
    if (place.exists && (!S_ISREG(place.info.st_mode) || !place.by_name))
        return write_directly(path, write);
    // Renaming could replace a file its owner made read-only; writing it would fail.
    if (place.exists && faccessat(place.folder, place.name.c_str(), W_OK, 0) != 0) return errno;
    return replace(path, place, write);
}

}  // namespace platform
