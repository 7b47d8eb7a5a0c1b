// The picture export: palette strip, the two points' paths and the random block, as a PNG.
#include "inspect/picture.h"

#include <cstdio>
#include <vector>

#include "datafile/reader.h"
#include "inspect/png.h"
#include "tables/movement.h"
#include "tables/palette.h"

namespace inspect {

namespace {

using image = std::vector<std::uint8_t>;  // RGB rows of picture::width pixels
constexpr std::size_t pixel_size = 3;     // red, green, blue

// Finds a pixel's three bytes at (y * picture::width + x) * 3 with no bounds check, so callers
// must stay inside the picture; for example x = 1, y = 1 starts at byte (1024 + 1) * 3 = 3075.
void set_pixel(image& pixels, int x, int y, const std::uint8_t rgb[3]) {
    std::uint8_t* p =
        &pixels[(static_cast<std::size_t>(y) * picture::width + static_cast<std::size_t>(x)) *
                pixel_size];
    p[0] = rgb[0];
    p[1] = rgb[1];
    p[2] = rgb[2];
}

// Entry k becomes column k, palette_height rows tall from palette_top, its six-bit components
// widened by tables::eight_bit.
void draw_palette(image& pixels, const unsigned char* data) {
    for (int k = 0; k < static_cast<int>(datafile::palette_entries); ++k) {
        const tables::palette_entry e = datafile::palette_at(data, static_cast<std::size_t>(k));
        const std::uint8_t rgb[3] = {tables::eight_bit(e.red), tables::eight_bit(e.green),
                                     tables::eight_bit(e.blue)};
        for (int y = 0; y < picture::palette_height; ++y)
            set_pixel(pixels, k, picture::palette_top + y, rgb);
    }
}

// Marks the grid cell at a grid offset; offsets off the grid (in a damaged file) are left out.
void mark_cell(image& pixels, std::vector<std::uint8_t>& visits, int grid_offset,
               std::uint8_t who) {
    // Checked before visits is indexed, so a bad record cannot write outside the vector or the
    // paths area.
    if (grid_offset < 0 || grid_offset >= tables::grid_width * tables::grid_rows) return;
    std::uint8_t& seen = visits[static_cast<std::size_t>(grid_offset)];
    // The lead point sets bit 1 and the second point sets bit 2, so a cell both ever reach becomes
    // 3 and stays both_rgb whichever point came first.
    seen |= who;
    const std::uint8_t* rgb = seen == 3   ? picture::both_rgb
                              : seen == 1 ? picture::lead_rgb
                                          : picture::second_rgb;
    // The column is offset % grid_width and the row is offset / grid_width, each times
    // paths_scale; offset grid_width + 3 lands at x = paths_left + 6, y = paths_top + 2.
    const int x = picture::paths_left + grid_offset % tables::grid_width * picture::paths_scale;
    const int y = picture::paths_top + grid_offset / tables::grid_width * picture::paths_scale;
    for (int dy = 0; dy < picture::paths_scale; ++dy)
        for (int dx = 0; dx < picture::paths_scale; ++dx) set_pixel(pixels, x + dx, y + dy, rgb);
}

void draw_paths(image& pixels, const unsigned char* data) {
    // Painted with grid_rgb first, so cells no record reaches still show the grid.
    for (int y = 0; y < picture::paths_height; ++y)
        for (int x = 0; x < picture::paths_width; ++x)
            set_pixel(pixels, picture::paths_left + x, picture::paths_top + y, picture::grid_rgb);
    // One byte per cell, shared by every record, so a cell's colour reflects both points across
    // the whole table.
    std::vector<std::uint8_t> visits(
        static_cast<std::size_t>(tables::grid_width * tables::grid_rows), 0);
    for (std::size_t k = 0; k < datafile::movement_records; ++k) {
        const tables::movement_record r = datafile::movement_at(data, k);
        mark_cell(pixels, visits, r.lead, 1);
        mark_cell(pixels, visits, r.lead + r.offset, 2);
    }
}

// Each 15-bit value as a grey level: its top eight bits.
void draw_random(image& pixels, const unsigned char* data) {
    for (int k = 0; k < static_cast<int>(datafile::random_values); ++k) {
        const unsigned value = datafile::random_at(data, static_cast<std::size_t>(k));
        // Shifting a 15-bit value right by 7 keeps its top eight bits: 32767 gives 255 and 128
        // gives 1.
        const auto grey = static_cast<std::uint8_t>((value >> 7) & 0xFFu);
        const std::uint8_t rgb[3] = {grey, grey, grey};
        set_pixel(pixels, picture::random_left + k % picture::random_width,
                  picture::random_top + k / picture::random_width, rgb);
    }
}

}  // namespace

bool write_png(const unsigned char* data, std::FILE* out) {
    // Zero-filled, so pixels no drawer touches stay black.
    image pixels(static_cast<std::size_t>(picture::width) * picture::height * pixel_size, 0);
    draw_palette(pixels, data);
    draw_paths(pixels, data);
    draw_random(pixels, data);
    const std::vector<unsigned char> png =
        png::encode(pixels.data(), picture::width, picture::height, static_cast<int>(pixel_size));
    // Fails on an empty encoding, a short write or an error already set on the stream.
    return !png.empty() && std::fwrite(png.data(), 1, png.size(), out) == png.size() &&
           !std::ferror(out);
}

}  // namespace inspect
