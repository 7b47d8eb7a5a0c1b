// Opening, locking and closing a data file, and the readers of the plasma data file.
#include "datafile/datafile.h"

#include <cerrno>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace datafile {

namespace {

#ifdef _WIN32
int open_for_writing(const char* path) {
    return _open(path, _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
}

bool is_regular(int fd) {
    struct _stat64 info {};
    return _fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
}

bool empty(int fd) { return _chsize_s(fd, 0) == 0; }

std::FILE* stream_of(int fd) { return _fdopen(fd, "wb"); }

void close_descriptor(int fd) { _close(fd); }
#else
int open_for_writing(const char* path) { return open(path, O_WRONLY | O_CREAT, 0666); }

bool is_regular(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

bool empty(int fd) { return ftruncate(fd, 0) == 0; }

std::FILE* stream_of(int fd) { return fdopen(fd, "wb"); }

void close_descriptor(int fd) { close(fd); }
#endif

}  // namespace

// A lock that fails for any other reason than an interruption means the file system cannot
// lock this file (ENOLCK, EOPNOTSUPP on some network file systems); the file is then used
// as it would be without locks.
void lock(int fd, bool exclusive) {
#ifdef _WIN32
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    OVERLAPPED whole_file{};
    LockFileEx(handle, exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, MAXDWORD, MAXDWORD, &whole_file);
#else
    while (flock(fd, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) continue;
#endif
}

// The file is opened without truncating it: a second run must not empty the file while the
// first one, holding the lock, is still writing it.
std::FILE* create_locked(const char* path) {
    const int fd = open_for_writing(path);
    if (fd < 0) return nullptr;
    lock(fd, true);
    // Only a regular file has a length to cut; a device is written as it is.
    std::FILE* fp = is_regular(fd) && !empty(fd) ? nullptr : stream_of(fd);
    if (!fp) close_descriptor(fd);
    return fp;
}

bool close_written(std::FILE* fp) {
    const bool written = std::fflush(fp) == 0 && !std::ferror(fp);
    const bool closed = std::fclose(fp) == 0;
    return written && closed;
}

std::uint16_t unsigned_word(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::int16_t signed_word(const unsigned char* bytes) {
    std::uint16_t bits = unsigned_word(bytes);
    return static_cast<std::int16_t>(bits >= 0x8000u ? bits - 0x10000 : bits);
}

tables::movement_record movement_at(const unsigned char* file, std::size_t k) {
    const unsigned char* at = file + movement_offset + k * movement_record_size;
    return {signed_word(at), signed_word(at + word_size)};
}

tables::palette_entry palette_at(const unsigned char* file, std::size_t k) {
    const unsigned char* at = file + palette_offset + k * palette_entry_size;
    return {at[0], at[byte_size], at[2 * byte_size]};
}

std::uint16_t random_at(const unsigned char* file, std::size_t k) {
    return unsigned_word(file + random_offset + k * random_value_size);
}

}  // namespace datafile
