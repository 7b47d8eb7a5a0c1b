// Writing an export into a stream, the same on every platform.
#include "platform/export_stream.h"

#include <cerrno>

#include "platform/file_io.h"

namespace platform {

int write_then_close(std::FILE* out, const std::function<bool(std::FILE*)>& write) {
    // errno is cleared first, so a failing write that sets none is told apart and reported as EIO.
    errno = 0;
    const bool written = write(out);
    const int write_error = errno;
    errno = 0;
    const bool closed = close_written(out);
    if (written && closed) return 0;
    // When the write failed, its errno is returned rather than the close's.
    const int error = !written ? write_error : errno;
    return error != 0 ? error : EIO;
}

int write_to_descriptor(int fd, const std::function<bool(std::FILE*)>& write) {
    std::FILE* out = stream_of(fd, "wb");
    if (!out) {
        // Saved before close_descriptor can overwrite errno; no stream owns the descriptor, so it
        // is closed here.
        const int error = errno;
        close_descriptor(fd);
        return error;
    }
    return write_then_close(out, write);
}

}  // namespace platform
