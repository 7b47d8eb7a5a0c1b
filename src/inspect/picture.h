// The picture export: the palette, the two points' paths and the random block, as a PNG.
#pragma once

#include <cstdint>
#include <cstdio>

#include "tables/movement.h"

namespace inspect {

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

// The picture of a data file's 108608 bytes as a PNG; an export writer.
bool write_png(const unsigned char* data, std::FILE* out);

}  // namespace inspect
