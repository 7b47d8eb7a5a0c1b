// An export of a data file's tables: a writer of its bytes into a stream of another format.
#pragma once

#include <cstdint>
#include <cstdio>

namespace inspect {

// An export writer: takes the 108608 bytes of a data file and writes the export to an open
// stream; false when it could not. Opening, closing and placing the file is left to the
// caller, the same for every export.
using export_writer = bool (*)(const unsigned char* data, std::FILE* out);

// A six-bit palette component on the eight-bit scale: 0 stays 0 and 63 becomes 255. A
// damaged file's component above 63 is past the top of the scale, and shows at the top.
constexpr std::uint8_t eight_bit(std::uint8_t six_bit) {
    if (six_bit > 63) return 255;
    return static_cast<std::uint8_t>((six_bit << 2) | (six_bit >> 4));
}

}  // namespace inspect
