// The data file's operations on Windows: the C library's _wopen family and LockFileEx. Names
// come in UTF-8 and are opened by their wide characters, so that any name Windows takes can
// be opened whatever the code page.
#include "platform/file_io.h"

#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "platform/windows/wide_path.h"

namespace platform {

namespace {

// The C library says EACCES for a file another program holds open without sharing it, as
// for one the user may not open: the two are told apart.
int in_use_told_apart(int fd) {
    if (fd < 0 && errno == EACCES &&
        (GetLastError() == ERROR_SHARING_VIOLATION || GetLastError() == ERROR_LOCK_VIOLATION))
        errno = EBUSY;
    return fd;
}

// Opens a UTF-8 name by its wide characters; EINVAL for a name that is not UTF-8.
int open_wide(const std::wstring& name, int flags) {
    if (name.empty()) {
        errno = EINVAL;
        return -1;
    }
    return in_use_told_apart(_wopen(name.c_str(), flags, _S_IREAD | _S_IWRITE));
}

}  // namespace

int open_for_writing(const char* path) {
    return open_wide(wide(path), _O_WRONLY | _O_CREAT | _O_BINARY);
}

// The C library refuses to open a folder with EACCES; the caller is told what it is.
int open_for_reading(const char* path) {
    const std::wstring name = wide(path);
    const int fd = open_wide(name, _O_RDONLY | _O_BINARY);
    if (fd < 0 && errno == EACCES) {
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            errno = EISDIR;
    }
    return fd;
}

// Windows enforces the lock: while a run holds it, other processes cannot read or write
// the locked range. A failure leaves the file unlocked, as on a file system without locks.
void lock(int fd, bool exclusive) noexcept {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    OVERLAPPED whole_file{};
    LockFileEx(handle, exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, MAXDWORD, MAXDWORD, &whole_file);
}

bool status_of(int fd, file_status& status) noexcept {
    struct _stat64 info {};
    if (_fstat64(fd, &info) != 0) return false;
    status.regular = (info.st_mode & _S_IFMT) == _S_IFREG;
    status.folder = (info.st_mode & _S_IFMT) == _S_IFDIR;
    status.size = static_cast<std::uintmax_t>(info.st_size);
    status.modified = info.st_mtime;
    return true;
}

bool truncate_to_zero(int fd) noexcept { return _chsize_s(fd, 0) == 0; }

std::FILE* stream_of(int fd, const char* mode) noexcept { return _fdopen(fd, mode); }

void close_descriptor(int fd) { _close(fd); }

// Windows has no file-size limit that ends a program.
void report_file_size_limit_as_write_error() {}

const char* error_text(int error) {
    return error == EBUSY ? "in use by another program" : std::strerror(error);
}

}  // namespace platform
