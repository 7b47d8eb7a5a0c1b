// The section writers: each item computed by its table and written field by field.
#include "datafile/writer.h"

#include "datafile/random_stream.h"
#include "platform/file_io.h"
#include "tables/movement.h"
#include "tables/palette.h"

namespace datafile {

namespace {

// The sections' loops, into a stream or memory, for a hook that is a plain function or one
// that knows its section.
template <typename Out, typename Hook>
void movement_items(Out& out, Hook before_each) {
    for (std::uint32_t count = 0; count < movement_records; ++count) {
        before_each(count);
        const tables::movement_record record = tables::movement(count);
        put_word(out, record.lead);
        put_word(out, record.offset);
    }
}

template <typename Out, typename Hook>
void palette_items(Out& out, Hook before_each) {
    for (std::uint32_t i = 0; i < palette_entries; ++i) {
        before_each(i);
        const tables::palette_entry entry = tables::palette(i);
        put_byte(out, entry.red);
        put_byte(out, entry.green);
        put_byte(out, entry.blue);
    }
}

// Drawing a value changes nothing but the generator's state, so the hook can run between
// the draw and the write and still come before anything the value shows.
template <typename Out, typename Hook>
void random_items(Out& out, std::uint16_t seed, Hook before_each) {
    random_stream(seed, [&out, &before_each](std::size_t k, std::uint16_t rval) {
        before_each(static_cast<std::uint32_t>(k));
        put_word(out, rval);
        return true;
    });
}

// The whole file, in its order.
template <typename Out>
void sections(Out out, std::uint16_t seed, const run_hooks& hooks) {
    const auto begin = [&hooks](section s) {
        if (hooks.section_begins) hooks.section_begins(s);
    };
    const auto items_of = [&hooks](section s) {
        return [&hooks, s](std::uint32_t k) {
            if (hooks.before_item) hooks.before_item(s, k);
        };
    };
    begin(section::movement);
    movement_items(out, items_of(section::movement));
    begin(section::palette);
    palette_items(out, items_of(section::palette));
    if (hooks.read_seed) seed = hooks.read_seed();
    begin(section::random);
    random_items(out, seed, items_of(section::random));
}

}  // namespace

void write_movement(std::FILE* fp, item_hook before_each) { movement_items(fp, before_each); }

void write_palette(std::FILE* fp, item_hook before_each) { palette_items(fp, before_each); }

void write_random(std::FILE* fp, std::uint16_t seed, item_hook before_each) {
    random_items(fp, seed, before_each);
}

bool close_written(std::FILE* fp) { return platform::close_written(fp) == 0; }

bool write_file(std::FILE* fp, std::uint16_t seed, const run_hooks& hooks) {
    sections(fp, seed, hooks);
    return close_written(fp);
}

void write_file(unsigned char* bytes, std::uint16_t seed) { sections(bytes, seed, {}); }

}  // namespace datafile
