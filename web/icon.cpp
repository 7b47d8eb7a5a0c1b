// The page's icons, made when the page is built (under Node.js): the plasma palette in rings
// around a corner, a square of 16 by 16 cells, written as icon-SIZE.png into a folder for
// each size an installed page asks for.
//
// icon FOLDER
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tables/palette.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

constexpr int cells = 16;
constexpr int sizes[] = {192, 512};

// The colour of cell (row, column): the palette entry as far along as the square of the
// cell's distance from the top left corner, a third of it, up to entry 150 in the far corner.
void cell_colour(int row, int column, std::uint8_t rgb[3]) {
    const int reach = (row * row + column * column) / 3;
    const tables::palette_entry e = tables::palette(static_cast<std::uint32_t>(reach));
    rgb[0] = tables::eight_bit(e.red);
    rgb[1] = tables::eight_bit(e.green);
    rgb[2] = tables::eight_bit(e.blue);
}

bool write_icon(const std::string& folder, int size) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) *
                                     static_cast<std::size_t>(size) * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                    static_cast<std::size_t>(x)) *
                                   3;
            cell_colour(y * cells / size, x * cells / size, &pixels[at]);
        }
    }
    const std::string name = folder + "/icon-" + std::to_string(size) + ".png";
    if (stbi_write_png(name.c_str(), size, size, 3, pixels.data(), size * 3) == 0) {
        std::fprintf(stderr, "icon: cannot write %s\n", name.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: icon FOLDER\n");
        return 2;
    }
    for (const int size : sizes)
        if (!write_icon(argv[1], size)) return 1;
    return 0;
}
