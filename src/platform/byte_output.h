// Putting a byte into a stream without taking its lock: each C library's own call.
#pragma once

#include <cstdint>
#include <cstdio>

namespace platform {

// The data file's stream has one writer, so it is not locked for each byte.
inline void put_byte_unlocked(std::FILE* fp, std::uint8_t byte) {
#ifdef _WIN32
    _putc_nolock(byte, fp);
#else
    putc_unlocked(byte, fp);
#endif
}

}  // namespace platform
