// The preview: one common way an effect uses the tables, drawn a frame at a time.
//
// It illustrates what the tables are for; the data file's contract is its tables alone,
// and another effect may use them in another way.
//
// The screen is width × height cells. Frame n takes movement record n. Each of its two
// points, lead and lead + offset, is a grid offset row × 320 + column; a point's window is
// the screen's width × height cells of a layer, with its top left cell at the point's row
// and column. The screen's cell at column x and row y then shows palette entry
//
//   (n + rings(R1 + y, C1 + x) + ovals(R2 + y, C2 + x)) mod 1024
//
// where (R1, C1) is the row and column of lead and (R2, C2) of lead + offset, its three
// components mapped to eight bits as the PNG export maps them (tables::eight_bit: values
// above 63 show at the top of the scale), alpha 255. The 255 entries that a frame can use
// thus move one entry further through the palette with each frame, and wrap around.
//
// The two layers are patterns over layer_rows × layer_columns cells, values 0 to 127, in
// whole arithmetic alone, so that every CPU, compiler and WebAssembly gives the same
// pixels:
//
//   fold(t)            = t mod 256 if that is below 128, else 255 - (t mod 256)
//   isqrt(v)           = the largest whole s with s × s ≤ v
//   rings(row, column) = fold(isqrt((column - 220)² + (row - 150)²))
//   ovals(row, column) = fold(isqrt((column - 160)² + 4 × (row - 100)²))
//
// A point of a movement record lies on rows 1 to 99 and columns 1 to 119, so its window
// lies within the layers. A damaged record's point may not: its row and column are then
// taken as row = floor(g / 320) mod 100 and column = g mod 320 (both from 0 up), which keeps
// the window within the layers too.
//
// The random block does not show: the preview is the movement and the palette at work.
#pragma once

#include <cstdint>

namespace preview {

constexpr int width = 320;
constexpr int height = 200;

// The layers' cells: rows 0 to 299, columns 0 to 639.
constexpr int layer_rows = 300;
constexpr int layer_columns = 640;

// Frame n (0 to 9999; n from 10000 on is frame n mod 10000) of the whole data file's 108608
// bytes, as width × height RGBA pixels, row by row from the top, into rgba.
void draw_frame(const std::uint8_t* file, std::uint32_t n, std::uint8_t* rgba);

// The two layers' values at a cell (row 0 to 299, column 0 to 639): 0 to 127.
int rings(int row, int column);
int ovals(int row, int column);

}  // namespace preview
