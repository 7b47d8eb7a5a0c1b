// The loops of the three phases: count, show progress, compute an item, write it.
#include "app/phases.h"

#include "app/progress.h"
#include "datafile/datafile.h"
#include "tables/movement.h"
#include "tables/palette.h"
#include "tables/random.h"

namespace app {

void write_movement(std::FILE* fp) {
    show_header(movement_bar);
    for (std::uint32_t count = 0; count < datafile::movement_records; ++count) {
        show_progress(movement_bar, count);
        const tables::movement_record record = tables::movement(count);
        datafile::put_word(fp, record.lead);
        datafile::put_word(fp, record.offset);
    }
}

void write_palette(std::FILE* fp) {
    show_header(palette_bar);
    for (std::int16_t i = 0; i < static_cast<std::int16_t>(datafile::palette_entries); ++i) {
        show_progress(palette_bar, static_cast<std::uint32_t>(i));
        const tables::palette_entry entry = tables::palette(i);
        datafile::put_byte(fp, entry.red);
        datafile::put_byte(fp, entry.green);
        datafile::put_byte(fp, entry.blue);
    }
}

void write_random(std::FILE* fp, std::uint16_t seed) {
    std::uint32_t state = seed;
    show_header(random_bar);
    for (std::uint32_t count = 0; count < datafile::random_values; ++count) {
        show_progress(random_bar, count);
        const std::uint16_t rval = tables::next_random(state);
        datafile::put_word(fp, rval);
    }
}

}  // namespace app
