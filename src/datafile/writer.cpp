// The section writers: each item computed by its table and written field by field.
#include "datafile/writer.h"

#include "datafile/random_stream.h"
#include "platform/file_io.h"
#include "tables/movement.h"
#include "tables/palette.h"

namespace datafile {

void write_movement(std::FILE* fp, item_hook before_each) {
    for (std::uint32_t count = 0; count < movement_records; ++count) {
        before_each(count);
        const tables::movement_record record = tables::movement(count);
        put_word(fp, record.lead);
        put_word(fp, record.offset);
    }
}

void write_palette(std::FILE* fp, item_hook before_each) {
    for (std::int16_t i = 0; i < static_cast<std::int16_t>(palette_entries); ++i) {
        before_each(static_cast<std::uint32_t>(i));
        const tables::palette_entry entry = tables::palette(i);
        put_byte(fp, entry.red);
        put_byte(fp, entry.green);
        put_byte(fp, entry.blue);
    }
}

// Drawing a value changes nothing but the generator's state, so the hook can run between
// the draw and the write and still come before anything the value shows.
void write_random(std::FILE* fp, std::uint16_t seed, item_hook before_each) {
    random_stream(seed, [fp, before_each](std::size_t k, std::uint16_t rval) {
        before_each(static_cast<std::uint32_t>(k));
        put_word(fp, rval);
        return true;
    });
}

bool close_written(std::FILE* fp) { return platform::close_written(fp) == 0; }

}  // namespace datafile
