// The data file's operations on POSIX systems: open(2), flock(2), fstat(2), ftruncate(2),
// and what a file-size limit does to a write.
#include "platform/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
namespace platform {

int open_for_writing(const char* path) { return open(path, O_WRONLY | O_CREAT, 0666); }

int open_for_reading(const char* path) { return open(path, O_RDONLY); }

// A lock that fails for any other reason than an interruption means the file system cannot
// lock this file (ENOLCK, EOPNOTSUPP on some network file systems); the file is then used
// as it would be without locks.
void lock(int fd, bool exclusive) noexcept {
    while (flock(fd, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) continue;
}

bool status_of(int fd, file_status& status) noexcept {
    struct stat info {};
    // With a 32-bit st_size, fstat fails on files above 2 GiB, whose size the report names.
    static_assert(sizeof info.st_size >= 8, "file sizes need _FILE_OFFSET_BITS=64");
    if (fstat(fd, &info) != 0) return false;
    status.regular = S_ISREG(info.st_mode);
    status.folder = S_ISDIR(info.st_mode);
    status.size = static_cast<std::uintmax_t>(info.st_size);
    status.modified = info.st_mtime;
    return true;
}

bool truncate_to_zero(int fd) noexcept { return ftruncate(fd, 0) == 0; }

std::FILE* stream_of(int fd, const char* mode) noexcept { return fdopen(fd, mode); }

void close_descriptor(int fd) { close(fd); }

void report_file_size_limit_as_write_error() { signal(SIGXFSZ, SIG_IGN); }

const char* error_text(int error) { return std::strerror(error); }

}  // namespace platform
