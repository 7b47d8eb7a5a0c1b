// Exports of a data file's tables: picture, GIMP palette, C header, assembler, JavaScript.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "tables/movement.h"

namespace inspect {

// A six-bit palette component on the eight-bit scale: 0 stays 0 and 63 becomes 255.
constexpr std::uint8_t eight_bit(std::uint8_t six_bit) {
    return static_cast<std::uint8_t>((six_bit << 2) | (six_bit >> 4));
}

// The picture's fixed layout, in pixels, x to the right and y down.
namespace picture {
constexpr int width = 1024;
constexpr int height = 248;

// Palette strip: entry k is column k, palette_height rows tall.
constexpr int palette_top = 0, palette_height = 32;

// Paths: grid cell (row, column) is a paths_scale-square block at
// (paths_left + paths_scale * column, paths_top + paths_scale * row).
constexpr int paths_left = 0, paths_top = 40, paths_scale = 2;
constexpr int paths_width = tables::grid_width * paths_scale;
constexpr int paths_height = tables::grid_rows * paths_scale;

// Random block: value k is the pixel (random_left + k % 256, random_top + k / 256).
constexpr int random_left = 656, random_top = 40;
constexpr int random_width = 256, random_height = 128;

static_assert(paths_left + paths_width <= random_left && random_left + random_width <= width);
static_assert(paths_top + paths_height <= height && random_top + random_height <= height);

// Colours of the paths: the grid, the leading point, the second point, and a cell both visit.
constexpr std::uint8_t grid_rgb[3] = {24, 24, 24};
constexpr std::uint8_t lead_rgb[3] = {255, 96, 32};
constexpr std::uint8_t second_rgb[3] = {32, 160, 255};
constexpr std::uint8_t both_rgb[3] = {255, 255, 255};
}  // namespace picture

// Each writer takes the 108608 bytes of a data file and the path to write to, and returns
// false when the output could not be written completely.
bool write_png(const unsigned char* data, const std::string& path);
bool write_gpl(const unsigned char* data, const std::string& path);
bool write_c_header(const unsigned char* data, const std::string& path);

// These take the 108608 bytes of a data file and a stream open for writing, and return false
// when a write failed; the caller closes the stream.
bool write_asm(const unsigned char* data, std::FILE* out);  // db and dw lines, three labels
bool write_js(const unsigned char* data, std::FILE* out);   // an ES module of typed arrays

}  // namespace inspect
