// Putting a byte into a stream without taking its lock, on Windows.
#pragma once

#include <cstdint>
#include <cstdio>

namespace platform {

// The data file's stream has one writer, so it is not locked for each byte.
inline void put_byte_unlocked(std::FILE* fp, std::uint8_t byte) { _putc_nolock(byte, fp); }

}  // namespace platform
