// What every platform does alike with the streams of its files.
#include <cerrno>
#include <cstdio>

#include "platform/file_io.h"

namespace platform {

int close_written(std::FILE* fp) {
    errno = 0;
    const bool written = std::fflush(fp) == 0 && !std::ferror(fp);
    const int write_error = errno;
    errno = 0;
    const bool closed = std::fclose(fp) == 0;
    if (written && closed) return 0;
    const int error = !written ? write_error : errno;
    return error != 0 ? error : EIO;
}

}  // namespace platform
