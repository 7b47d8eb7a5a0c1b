// What every platform does alike with the streams of its files.
#include <cstdio>

#include "platform/file_io.h"

namespace platform {

bool close_written(std::FILE* fp) {
    const bool written = std::fflush(fp) == 0 && !std::ferror(fp);
    const bool closed = std::fclose(fp) == 0;
    return written && closed;
}

}  // namespace platform
