// Closing a written file, and the word readers of the plasma data file.
#include "datafile/datafile.h"

namespace datafile {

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

}  // namespace datafile
