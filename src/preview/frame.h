// The preview: one common way an effect uses the tables, drawn a frame at a time.
//
// It illustrates what the tables are for; the data file's contract is its tables alone,
// and another effect may use them in another way.
//
// The screen is width × height cells. Frame n takes movement record n (lead, offset); the
// cell at column x and row y of the screen then shows
//
//   entry = (n + rings(lead + 320 y + x) + waves(lead + offset + 320 y + x)) mod 1024
//
// of the file's palette, its three components mapped to eight bits as the PNG export maps
// them (tables::eight_bit: values above 63 show at the top of the scale), alpha 255. The
// window of 255 palette entries that a frame uses thus moves one entry further through the
// 1024 with each frame, and wraps around.
//
// The two layers are patterns over a grid of the movement table's width, 320 cells, and
// 300 rows: grid offset g is the cell at row g / 320 and column g % 320, and the screen at
// the farthest point any record of a data file places (31799) still ends on it. Each layer
// is a ring pattern, value 0 to 127, of its cell's distance from a centre, in whole
// arithmetic alone, so that every CPU, compiler and WebAssembly gives the same pixels:
//
//   fold(t)  = t mod 256 if that is below 128, else 255 - (t mod 256)
//   isqrt(v) = the largest whole s with s × s ≤ v
//   rings(g) = fold(isqrt(64 × ((col - 160)² + (row - 150)²)))     (8 steps a cell)
//   waves(g) = fold(isqrt(36 × (dx² + (row - 150)²)))              (6 steps a cell)
//              with dx = col for col < 160, col - 320 from 160 on
//
// The second pattern is centred on column 0, and both measure distances across the
// grid's width as around a cylinder, so a screen row that runs past column 319 into the
// next grid row goes on without a seam. A grid offset off the grid, which only a damaged
// record gives, is taken modulo the grid's 96000 cells.
//
// The random block does not show: the preview is the movement and the palette at work.
#pragma once

#include <cstdint>

namespace preview {

constexpr int width = 320;
constexpr int height = 200;

// The layers' grid: 320 columns, 300 rows.
constexpr int grid_columns = 320;
constexpr int grid_rows = 300;

// Frame n (0 to 9999; n from 10000 on is frame n mod 10000) of the whole data file's 108608
// bytes, as width × height RGBA pixels, row by row from the top, into rgba.
void draw_frame(const std::uint8_t* file, std::uint32_t n, std::uint8_t* rgba);

// The two layers' values at grid offset g, 0 to 127; g on the grid or off it.
int rings(std::int32_t g);
int waves(std::int32_t g);

}  // namespace preview
