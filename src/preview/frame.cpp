// The preview's frames: two ring patterns, read where a movement record places its points,
// pick palette entries from a window that moves with the frames.
#include "preview/frame.h"

#include <array>
#include <cstddef>

#include "datafile/layout.h"
#include "datafile/reader.h"
#include "tables/palette.h"

namespace preview {

namespace {

constexpr std::int32_t grid_cells = grid_columns * grid_rows;
constexpr int window = 255;  // palette entries a frame uses: the sums 0 + 0 to 127 + 127

static_assert(31799 + (height - 1) * grid_columns + width - 1 < grid_cells,
              "the screen of every record on the movement grid lies on the layers' grid");

int fold(std::int32_t t) {
    const std::int32_t m = t % 256;
    return static_cast<int>(m < 128 ? m : 255 - m);
}

std::int32_t isqrt(std::int32_t v) {
    std::int32_t s = 0;
    for (std::int32_t bit = std::int32_t{1} << 15; bit > 0; bit >>= 1)
        if ((s + bit) * (s + bit) <= v) s += bit;
    return s;
}

// Where on the grid a grid offset lies: 0 to grid_cells - 1.
std::int32_t on_grid(std::int32_t g) {
    const std::int32_t on = g % grid_cells;
    return on < 0 ? on + grid_cells : on;
}

// A grid offset taken onto the grid, as a cell's row and column.
struct cell {
    std::int32_t row;
    std::int32_t column;
};

cell cell_of(std::int32_t g) {
    const std::int32_t on = on_grid(g);
    return {on / grid_columns, on % grid_columns};
}

std::int32_t squared(std::int32_t v) { return v * v; }

using layer = std::array<std::uint8_t, static_cast<std::size_t>(grid_cells)>;

// Both layers over the whole grid, computed once.
struct layers {
    layer first;
    layer second;
    layers() {
        for (std::int32_t g = 0; g < grid_cells; ++g) {
            first[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>(rings(g));
            second[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>(waves(g));
        }
    }
};

const layers& the_layers() {
    static const layers computed;
    return computed;
}

}  // namespace

int rings(std::int32_t g) {
    const cell c = cell_of(g);
    return fold(isqrt(64 * (squared(c.column - 160) + squared(c.row - 150))));
}

int waves(std::int32_t g) {
    const cell c = cell_of(g);
    const std::int32_t dx = c.column < 160 ? c.column : c.column - 320;
    return fold(isqrt(36 * (squared(dx) + squared(c.row - 150))));
}

void draw_frame(const std::uint8_t* file, std::uint32_t n, std::uint8_t* rgba) {
    const std::uint32_t frame = n % datafile::movement_records;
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
    std::int32_t first = on_grid(r.lead);
    std::int32_t second = on_grid(std::int32_t{r.lead} + r.offset);
    std::uint8_t* out = rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A screen row starts on the grid and is shorter than it, so it passes the
            // grid's end at most once.
            std::int32_t a = first + x, b = second + x;
            if (a >= grid_cells) a -= grid_cells;
            if (b >= grid_cells) b -= grid_cells;
            const int sum = l.first[static_cast<std::size_t>(a)] + l.second[static_cast<std::size_t>(b)];
            const std::uint8_t* colour = &colours[4 * static_cast<std::size_t>(sum)];
            out[0] = colour[0];
            out[1] = colour[1];
            out[2] = colour[2];
            out[3] = colour[3];
            out += 4;
        }
        first = on_grid(first + width);
        second = on_grid(second + width);
    }
}

}  // namespace preview
