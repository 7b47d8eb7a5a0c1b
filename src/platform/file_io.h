// The file operations the data file needs, one implementation per platform.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>

namespace platform {

// Opens a file for writing in binary mode, creating it when missing but never emptying it;
// a descriptor, or -1 with errno set.
int open_for_writing(const char* path);

// Opens a file for reading in binary mode; a descriptor, or -1 with errno set.
int open_for_reading(const char* path);

// Waits for a lock on a whole open file, exclusive for a writer or shared for a reader,
// held until the file is closed. Where the file system cannot lock, goes on without one.
void lock(int fd, bool exclusive) noexcept;

// What the file system says of an open file.
struct file_status {
    bool regular = false;
    bool folder = false;
    std::uintmax_t size = 0;
    std::time_t modified = 0;
};

// The status of an open file; false with errno set when it cannot be had.
bool status_of(int fd, file_status& status) noexcept;

// Cuts an open file to length 0; false with errno set when it cannot.
bool truncate_to_zero(int fd) noexcept;

// A stream over a descriptor, which the stream then owns; nullptr with errno set.
std::FILE* stream_of(int fd, const char* mode) noexcept;

// Flushes a stream written to, checks its error flag and closes it: 0, or the errno of the
// first failure (EIO where none was set).
int close_written(std::FILE* fp);

// Makes a write past the file-size limit (ulimit -f) fail as any failed write does, with
// EFBIG, instead of ending the program.
void report_file_size_limit_as_write_error();

// Closes a descriptor that no stream owns.
void close_descriptor(int fd);

// An open descriptor, closed when it goes unless a stream has taken it over. Nothing it
// calls throws; the calls are marked noexcept, and its destructor noexcept(false) because
// close(2) is not marked (it is a cancellation point): a noexcept destructor would call
// std::terminate from the C++ library, which the generator does not load (see
// tests/no_cxx_library.cmake).
class descriptor {
   public:
    explicit descriptor(int fd) : fd_(fd) {}
    ~descriptor() noexcept(false) {
        if (fd_ >= 0) close_descriptor(fd_);
    }
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    int get() const { return fd_; }
    // A stream that owns the descriptor from then on; nullptr with errno set, the descriptor
    // still held.
    std::FILE* into_stream(const char* mode) {
        std::FILE* fp = stream_of(fd_, mode);
        if (fp) fd_ = -1;
        return fp;
    }

   private:
    int fd_;
};

// The text of an errno value from these operations, for a message: strerror's, but for a
// file that another program holds open without sharing it (Windows' sharing violation,
// EBUSY there), that it is in use by another program. A C string, as strerror's: the
// generator links it (see tests/no_cxx_library.cmake).
const char* error_text(int error);

}  // namespace platform
