// The three phases of a run: a header, then a mark on the bar as each item's turn comes.
#include "app/phases.h"

#include "app/progress.h"
#include "datafile/writer.h"

namespace app {

void write_movement(std::FILE* fp) {
    show_header(movement_bar);
    datafile::write_movement(fp, [](std::uint32_t count) { show_progress(movement_bar, count); });
}

void write_palette(std::FILE* fp) {
    show_header(palette_bar);
    datafile::write_palette(fp, [](std::uint32_t i) { show_progress(palette_bar, i); });
}

void write_random(std::FILE* fp, std::uint16_t seed) {
    show_header(random_bar);
    datafile::write_random(fp, seed, [](std::uint32_t count) { show_progress(random_bar, count); });
}

}  // namespace app
