// The text exports of a data file's tables: a GIMP palette and C, assembler and JavaScript
// source.
#pragma once

#include <cstdio>

#include "inspect/exports.h"

namespace inspect {

// The palette as a GIMP palette, on the eight-bit scale.
bool write_gpl(const unsigned char* data, std::FILE* out);

// The three tables as C arrays, with the file's own six-bit palette values.
bool write_c_header(const unsigned char* data, std::FILE* out);

// The three tables as assembler data: decimal db and dw lines under three labels.
bool write_asm(const unsigned char* data, std::FILE* out);

// The three tables as an ES module of typed arrays.
bool write_js(const unsigned char* data, std::FILE* out);

}  // namespace inspect
