// The preview's frames: two patterns, each read in the window a movement record's point
// places, pick palette entries from a window of the palette that moves with the frames.
#include "preview/frame.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "datafile/layout.h"
#include "datafile/reader.h"
#include "tables/movement.h"
#include "tables/palette.h"

namespace preview {

namespace {

constexpr int window = 255;  // palette entries a frame uses: the sums 0 + 0 to 127 + 127

// The farthest window, of a damaged record's point on the grid's last row and column, ends on
// the layers.
static_assert(tables::grid_rows - 1 + height <= layer_rows &&
              tables::grid_width - 1 + width <= layer_columns);

int fold(std::int32_t t) {
    const std::int32_t m = t % 256;
    return static_cast<int>(m < 128 ? m : 255 - m);
}

// Every value taken here is below 2^22, so its root is below 2^11. The floating-point root
// is only a first guess, put right in whole arithmetic, so the result is exact everywhere.
std::int32_t isqrt(std::int32_t v) {
    auto s = static_cast<std::int32_t>(std::sqrt(static_cast<double>(v)));
    while (s * s > v) --s;
    while ((s + 1) * (s + 1) <= v) ++s;
    return s;
}

std::int32_t squared(std::int32_t v) { return v * v; }

using layer = std::vector<std::uint8_t>;  // layer_rows rows of layer_columns cells

// Both layers, computed once: a frame reads 64000 cells of each, which a table gives at the
// 70 frames a second the page plays.
struct layers {
    layer first, second;
    layers() {
        const auto cells = static_cast<std::size_t>(layer_rows) * layer_columns;
        first.resize(cells);
        second.resize(cells);
        std::size_t k = 0;
        for (int row = 0; row < layer_rows; ++row)
            for (int column = 0; column < layer_columns; ++column, ++k) {
                first[k] = static_cast<std::uint8_t>(rings(row, column));
                second[k] = static_cast<std::uint8_t>(ovals(row, column));
            }
    }
};

const layers& the_layers() {
    static const layers computed;
    return computed;
}

// Where a point's window starts in a layer: its first cell's index.
std::size_t window_start(std::int32_t g) {
    const tables::grid_cell c = tables::cell_of(g);
    const std::int32_t row = (c.row % tables::grid_rows + tables::grid_rows) % tables::grid_rows;
    return static_cast<std::size_t>(row) * layer_columns + static_cast<std::size_t>(c.column);
}

}  // namespace

int rings(int row, int column) { return fold(isqrt(squared(column - 220) + squared(row - 150))); }

int ovals(int row, int column) {
    return fold(isqrt(squared(column - 160) + 4 * squared(row - 100)));
}

void draw_frame(const std::uint8_t* file, std::uint32_t n, std::uint8_t* rgba) {
    const auto frame = static_cast<std::uint32_t>(n % datafile::movement_records);
    const tables::movement_record r = datafile::movement_at(file, frame);

    // The frame's window of the palette, as RGBA: colour s is entry (frame + s) mod 1024.
    std::array<std::uint8_t, 4 * window> colours{};
    for (std::size_t s = 0; s < window; ++s) {
        const tables::palette_entry e =
            datafile::palette_at(file, (frame + s) % datafile::palette_entries);
        colours[4 * s] = tables::eight_bit(e.red);
        colours[4 * s + 1] = tables::eight_bit(e.green);
        colours[4 * s + 2] = tables::eight_bit(e.blue);
        colours[4 * s + 3] = 255;
    }

    const layers& l = the_layers();
    const std::uint8_t* first = &l.first[window_start(r.lead)];
    const std::uint8_t* second = &l.second[window_start(std::int32_t{r.lead} + r.offset)];
    std::uint8_t* out = rgba;
    for (int y = 0; y < height; ++y, first += layer_columns, second += layer_columns) {
        for (int x = 0; x < width; ++x, out += 4) {
            const std::uint8_t* colour =
                &colours[4 * static_cast<std::size_t>(first[x] + second[x])];
            out[0] = colour[0];
            out[1] = colour[1];
            out[2] = colour[2];
            out[3] = colour[3];
        }
    }
}

}  // namespace preview
