// Exports of a data file's tables as text for other tools: a GIMP palette, a C header, an
// assembler include and a JavaScript module.
#pragma once

#include <cstdint>
#include <cstdio>

namespace inspect {

// An export writer: takes the 108608 bytes of a data file and writes the export to an open
// stream; false when it could not. Opening, closing and placing the file is left to the
// caller, the same for every export.
using export_writer = bool (*)(const unsigned char* data, std::FILE* out);

// A six-bit palette component on the eight-bit scale: 0 stays 0 and 63 becomes 255.
constexpr std::uint8_t eight_bit(std::uint8_t six_bit) {
    return static_cast<std::uint8_t>((six_bit << 2) | (six_bit >> 4));
}

// The palette as a GIMP palette, on the eight-bit scale.
bool write_gpl(const unsigned char* data, std::FILE* out);

// The three tables as C arrays, with the file's own six-bit palette values.
bool write_c_header(const unsigned char* data, std::FILE* out);

// The three tables as assembler data: decimal db and dw lines under three labels.
bool write_asm(const unsigned char* data, std::FILE* out);

// The three tables as an ES module of typed arrays.
bool write_js(const unsigned char* data, std::FILE* out);

}  // namespace inspect
