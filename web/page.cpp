// The page's entry points: the generator and the inspector on files held in memory, the
// table of exports, the preview's frames and the values its plots and readouts show.
#include <emscripten.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/clock.h"
#include "datafile/layout.h"
#include "datafile/reader.h"
#include "datafile/writer.h"
#include "inspect/animation.h"
#include "inspect/check.h"
#include "inspect/exports.h"
#include "inspect/format.h"
#include "inspect/quote.h"
#include "inspect/report.h"
#include "memory_file.h"
#include "platform/file_io.h"
#include "platform/web/js_time.h"
#include "preview/frame.h"
#include "tables/movement.h"
#include "tables/random.h"

namespace {

// How a file came out of the inspector's checks, and the words the page says it in.
enum verdict { not_a_data_file = 0, damaged = 1, valid = 2 };
const char* const verdict_lines[] = {"is not a data file", "is a damaged data file",
                                     "is a valid data file"};
const char* const verdict_words[] = {"not a data file", "damaged", "valid"};

// The top of the six-bit scale a palette component is read on.
constexpr int component_top = 63;

// A wrong value of a damaged file: the section it lies in, where its bytes are, and the
// item (record, entry or value) of its section that holds it.
struct wrong_value {
    const char* section;
    std::size_t item;
    std::size_t offset;  // in the file; none (the file's size) when no value is known
    std::size_t length;
};

// The animation export made a frame at a call, of its own copy of the file shown and into a
// file of its own, so that nothing the page does between the calls changes it.
struct animation_job {
    std::vector<unsigned char> data;
    web::memory_file output;
    std::FILE* out = nullptr;  // open while frames are yet to be written
    inspect::animation_progress progress{nullptr, nullptr};
};

// Everything the page holds between its calls.
struct page_state {
    // What the page was last given or made: at most one byte more than a data file holds.
    std::vector<unsigned char> shown;
    bool shown_whole = false;  // whether it has a data file's size, the one an export needs
    inspect::findings found;   // the checks' findings on it
    std::string report;
    std::vector<wrong_value> wrong;       // those of a damaged file, section by section
    std::vector<unsigned char> expected;  // the file the generator writes in its place

    std::string seed_time;       // the seed time the page was given, whole
    std::string given_name;      // the name of the file the page was given
    std::string name_shown;      // that name as the report shows it
    std::string message;         // why the last request was refused
    std::string again;           // the seed time that writes the file shown (or generated) again
    std::int64_t generated = 0;  // that seed time's second
    web::memory_file output;     // the last file made: a data file or an export
    animation_job animation;

    // What the readers below last handed out, kept until they are called again.
    std::string readout;
    std::vector<std::uint8_t> frame =
        std::vector<std::uint8_t>(std::size_t{4} * preview::width * preview::height);
    std::vector<std::int32_t> points = std::vector<std::int32_t>(4 * datafile::movement_records);
    std::vector<std::uint8_t> palette = std::vector<std::uint8_t>(3 * datafile::palette_entries);
    std::vector<std::uint16_t> random = std::vector<std::uint16_t>(datafile::random_values);
};

page_state page;

// Whether k numbers one of count items.
bool in_range(int k, std::size_t count) { return k >= 0 && static_cast<std::size_t>(k) < count; }

// The file the generator would have written in place of the one shown, and where the shown
// one differs first in each section. The random section's is the stream of the seed that
// gives most of its values; without one its values are not known, and the shown ones stand.
void locate_wrong_values() {
    page.wrong.clear();
    page.expected.clear();
    const inspect::findings& found = page.found;
    if (!page.shown_whole || inspect::is_valid(found)) return;
    std::optional<std::uint16_t> seed = found.seed;
    if (!seed && found.nearest) seed = found.nearest->seed;
    page.expected.resize(datafile::file_size);
    datafile::write_file(page.expected.data(), seed.value_or(0));
    if (!seed)
        std::memcpy(page.expected.data() + datafile::random_offset,
                    page.shown.data() + datafile::random_offset, datafile::random_length);

    const inspect::mismatch& m = found.movement;
    if (m.count > 0) page.wrong.push_back({"movement", m.item, m.byte, datafile::word_size});
    const inspect::mismatch& p = found.palette;
    if (p.count > 0) page.wrong.push_back({"palette", p.item, p.byte, datafile::byte_size});
    if (found.seed) return;
    std::optional<std::size_t> item;  // the value the report names
    if (found.random_too_large > 0)
        item = found.first_too_large;
    else if (found.nearest)
        item = found.nearest->first_differing;
    if (item)
        page.wrong.push_back(
            {"random", *item, datafile::random_value_byte(*item), datafile::random_value_size});
    else
        page.wrong.push_back({"random", 0, datafile::file_size, 0});
}

int inspect_shown(const std::string& name, std::uintmax_t size, std::int64_t modified) {
    page.found = inspect::check(page.shown.data(), page.shown.size());
    page.report = inspect::report(name, size, page.found, modified);
    page.shown_whole = page.found.size_ok;
    locate_wrong_values();
    page.again.clear();
    if (!page.found.size_ok) return not_a_data_file;
    if (!inspect::is_valid(page.found)) return damaged;
    page.again = inspect::format("%" PRId64, inspect::again_seed_time(*page.found.seed, modified));
    return valid;
}

// Lets the file shown go, after a refusal.
void forget() {
    page.again.clear();
    page.shown.clear();
    page.shown_whole = false;
    page.found = {};
    page.report.clear();
    page.wrong.clear();
    page.expected.clear();
}

const inspect::export_kind* export_at(int k) {
    return in_range(k, inspect::export_count) ? &inspect::export_kinds[k] : nullptr;
}

const wrong_value* wrong_at(int k) {
    return in_range(k, page.wrong.size()) ? &page.wrong[static_cast<std::size_t>(k)] : nullptr;
}

// What the tables' readers below read: the file shown when it is whole, else a file of zeros,
// so that a frame drawn while a shorter file is read in never reads past that file's end.
const unsigned char* whole_file() {
    static const std::vector<unsigned char> blank(datafile::file_size);
    return page.shown_whole ? page.shown.data() : blank.data();
}

}  // namespace

extern "C" {

// The most a page reads of a file: one byte more than a data file, enough to tell one.
EMSCRIPTEN_KEEPALIVE std::size_t yux_read_limit() { return datafile::file_size + 1; }

// Room for the first size bytes of a file the page is given, filled by the caller.
EMSCRIPTEN_KEEPALIVE unsigned char* yux_input(std::size_t size) {
    page.shown.assign(size, 0);
    return page.shown.data();
}

// Room for a file's name of size bytes (UTF-8), filled by the caller; the name as the
// report shows it.
EMSCRIPTEN_KEEPALIVE char* yux_name(std::size_t size) {
    page.given_name.assign(size, '\0');
    return page.given_name.data();
}
EMSCRIPTEN_KEEPALIVE const char* yux_quoted() {
    page.name_shown = inspect::quoted(page.given_name);
    return page.name_shown.c_str();
}

// Inspects the bytes put in yux_input: a file of whole_size bytes named as yux_name was
// given, modified at modified_ms (a JavaScript time, as File.lastModified); its verdict.
EMSCRIPTEN_KEEPALIVE int yux_inspect(double whole_size, double modified_ms) {
    return inspect_shown(page.given_name, static_cast<std::uintmax_t>(whole_size),
                         platform::seconds_of(modified_ms));
}

// Room for a seed time of size bytes, filled by the caller and taken whole by yux_generate.
EMSCRIPTEN_KEEPALIVE char* yux_seed_time(std::size_t size) {
    page.seed_time.assign(size, '\0');
    return page.seed_time.data();
}

// Writes a data file as the generator does, seeded from the seed time as from
// SOURCE_DATE_EPOCH (empty: the clock), into yux_output, to be inspected by
// yux_inspect_generated; 0, or -1 with yux_message saying why not. Nothing shown before
// stays shown after a refusal.
EMSCRIPTEN_KEEPALIVE int yux_generate() {
    const std::string& seed_time = page.seed_time;
    const std::optional<std::int64_t> pinned =
        seed_time.empty() ? std::nullopt : app::parse_epoch(seed_time);
    page.message.clear();
    page.again.clear();
    if (!seed_time.empty() && !pinned) {
        web::memory_file refusal;
        if (std::FILE* line = refusal.open()) {
            app::print_epoch_refusal(seed_time, line);
            std::fclose(line);
            page.message.assign(refusal.data(), refusal.data() + refusal.size());
        }
        forget();
        return -1;
    }
    const std::int64_t second = app::clock_reading(pinned);
    std::FILE* fp = page.output.open();
    if (!fp || !datafile::write_file(fp, tables::clock_seed(second))) {
        page.message = std::string("Cant write output file ") + datafile::name + "\n";
        forget();
        return -1;
    }
    page.again = inspect::format("%" PRId64, second);
    page.shown.assign(page.output.data(), page.output.data() + page.output.size());
    page.generated = second;
    return 0;
}

// Inspects the file yux_generate wrote as a file dated at its seed time, so that its report
// names the seed time that writes it again; its verdict. Apart, the two calls each take half
// the time.
EMSCRIPTEN_KEEPALIVE int yux_inspect_generated() {
    return inspect_shown(datafile::name, page.shown.size(), page.generated);
}

// The words a verdict is said in: after a file's name, and alone.
EMSCRIPTEN_KEEPALIVE const char* yux_verdict_line(int v) {
    return in_range(v, std::size(verdict_lines)) ? verdict_lines[v] : "";
}
EMSCRIPTEN_KEEPALIVE const char* yux_verdict_word(int v) {
    return in_range(v, std::size(verdict_words)) ? verdict_words[v] : "";
}

// The data file's name, and the tops of the scales its values are read on.
EMSCRIPTEN_KEEPALIVE const char* yux_data_name() { return datafile::name; }
EMSCRIPTEN_KEEPALIVE int yux_component_top() { return component_top; }
EMSCRIPTEN_KEEPALIVE int yux_random_top() { return static_cast<int>(datafile::max_random_value); }

// The seed time that writes the last file generated, or the valid file shown, again, as
// SOURCE_DATE_EPOCH would and as the file's report says; "" for any other file.
EMSCRIPTEN_KEEPALIVE const char* yux_again() { return page.again.c_str(); }

// The table of exports: how many there are, and for each its key, the name of the file it
// is downloaded as, what it holds and its media type; "" for a k outside the table.
EMSCRIPTEN_KEEPALIVE int yux_export_count() { return static_cast<int>(inspect::export_count); }
EMSCRIPTEN_KEEPALIVE const char* yux_export_key(int k) {
    const inspect::export_kind* e = export_at(k);
    return e ? e->key : "";
}
EMSCRIPTEN_KEEPALIVE const char* yux_export_file(int k) {
    const inspect::export_kind* e = export_at(k);
    return e ? e->file_name : "";
}
EMSCRIPTEN_KEEPALIVE const char* yux_export_holds(int k) {
    const inspect::export_kind* e = export_at(k);
    return e ? e->holds : "";
}
EMSCRIPTEN_KEEPALIVE const char* yux_export_type(int k) {
    const inspect::export_kind* e = export_at(k);
    return e ? e->media_type : "";
}
// The export shown as the page's picture; -1 when there is none.
EMSCRIPTEN_KEEPALIVE int yux_picture_export() {
    for (int k = 0; k < yux_export_count(); ++k)
        if (export_at(k)->picture) return k;
    return -1;
}

// The export made a frame at a call, by yux_animation_begin and yux_animation_frame; -1 when
// there is none. Its frames.
EMSCRIPTEN_KEEPALIVE int yux_animation_export() {
    for (int k = 0; k < yux_export_count(); ++k)
        if (export_at(k)->write == inspect::write_animation) return k;
    return -1;
}
EMSCRIPTEN_KEEPALIVE int yux_animation_frames() {
    return static_cast<int>(inspect::animation::frame_count);
}

// Starts the animation of the file shown, dropping one not yet finished; false, with
// yux_message saying why, when the file shown is not whole.
EMSCRIPTEN_KEEPALIVE bool yux_animation_begin() {
    animation_job& job = page.animation;
    if (job.out) std::fclose(job.out);
    job.out = nullptr;
    if (!page.shown_whole) {
        page.message = "nothing to export: the file does not hold the bytes of a data file\n";
        return false;
    }
    job.data = page.shown;
    job.out = job.output.open();
    job.progress = {job.data.data(), job.out};
    if (job.out) return true;
    page.message = "the animation could not be written\n";
    return false;
}

// Writes the animation's next frame: the frames written; -1, with yux_message saying why,
// when it could not be written or none was begun.
EMSCRIPTEN_KEEPALIVE int yux_animation_frame() {
    animation_job& job = page.animation;
    if (job.out && inspect::write_next_frame(job.progress))
        return static_cast<int>(job.progress.frames_written);
    page.message = "the animation could not be written\n";
    return -1;
}

// Writes the animation's end once all its frames are written; true with its bytes in
// yux_animation_output, or false with yux_message saying why not.
EMSCRIPTEN_KEEPALIVE bool yux_animation_finish() {
    animation_job& job = page.animation;
    if (!job.out) {
        page.message = "the animation could not be written\n";
        return false;
    }
    const bool finished = inspect::finish_animation(job.progress);
    const bool written = platform::close_written(job.out) == 0 && finished;
    job.out = nullptr;
    if (!written) page.message = "the animation could not be written\n";
    return written;
}
EMSCRIPTEN_KEEPALIVE const unsigned char* yux_animation_output() {
    return page.animation.output.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t yux_animation_size() { return page.animation.output.size(); }

// Writes export k of the file shown into yux_output; false, with yux_message saying why,
// when there is none or the file shown is not whole.
EMSCRIPTEN_KEEPALIVE bool yux_export(int k) {
    const inspect::export_kind* e = export_at(k);
    if (!e) {
        page.message = "no such export\n";
        return false;
    }
    if (!page.shown_whole) {
        page.message = "nothing to export: the file does not hold the bytes of a data file\n";
        return false;
    }
    std::FILE* out = page.output.open();
    const bool written = out && e->write(page.shown.data(), out);
    if (out && platform::close_written(out) == 0 && written) return true;
    page.message = std::string("the ") + e->file_name + " export could not be written\n";
    return false;
}

EMSCRIPTEN_KEEPALIVE const char* yux_report() { return page.report.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* yux_message() { return page.message.c_str(); }
EMSCRIPTEN_KEEPALIVE const unsigned char* yux_output() { return page.output.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t yux_output_size() { return page.output.size(); }

EMSCRIPTEN_KEEPALIVE const unsigned char* yux_shown() { return page.shown.data(); }

// The preview's size, and frame n of the file shown as RGBA pixels, row by row; null for
// an n outside the file.
EMSCRIPTEN_KEEPALIVE int yux_frame_width() { return preview::width; }
EMSCRIPTEN_KEEPALIVE int yux_frame_height() { return preview::height; }
EMSCRIPTEN_KEEPALIVE int yux_frames() { return static_cast<int>(datafile::movement_records); }
// The rate the preview plays at unless chosen otherwise: the animation export's.
EMSCRIPTEN_KEEPALIVE int yux_frames_per_second() {
    return static_cast<int>(inspect::animation::frames_per_second);
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* yux_frame(int n) {
    if (!in_range(n, datafile::movement_records)) return nullptr;
    preview::draw_frame(whole_file(), static_cast<std::uint32_t>(n), page.frame.data());
    return page.frame.data();
}

// The grid the points move on, and for every record the row and column of both points:
// four numbers a record.
EMSCRIPTEN_KEEPALIVE int yux_grid_width() { return tables::grid_width; }
EMSCRIPTEN_KEEPALIVE int yux_grid_rows() { return tables::grid_rows; }
EMSCRIPTEN_KEEPALIVE const std::int32_t* yux_points() {
    for (std::size_t k = 0; k < datafile::movement_records; ++k) {
        const tables::movement_record r = datafile::movement_at(whole_file(), k);
        const tables::grid_cell lead = tables::cell_of(r.lead);
        const tables::grid_cell second = tables::cell_of(std::int32_t{r.lead} + r.offset);
        std::int32_t* p = &page.points[4 * k];
        p[0] = lead.row;
        p[1] = lead.column;
        p[2] = second.row;
        p[3] = second.column;
    }
    return page.points.data();
}

// The palette's entries, red, green and blue each, and the random section's values.
EMSCRIPTEN_KEEPALIVE int yux_palette_entries() { return datafile::palette_entries; }
EMSCRIPTEN_KEEPALIVE const std::uint8_t* yux_palette() {
    for (std::size_t k = 0; k < datafile::palette_entries; ++k) {
        const tables::palette_entry e = datafile::palette_at(whole_file(), k);
        page.palette[3 * k] = e.red;
        page.palette[3 * k + 1] = e.green;
        page.palette[3 * k + 2] = e.blue;
    }
    return page.palette.data();
}
EMSCRIPTEN_KEEPALIVE int yux_random_values() { return datafile::random_values; }
EMSCRIPTEN_KEEPALIVE const std::uint16_t* yux_random() {
    for (std::size_t k = 0; k < datafile::random_values; ++k)
        page.random[k] = datafile::random_at(whole_file(), k);
    return page.random.data();
}

// The readouts: record n of the movement section, entry e of the palette; "" for one
// outside the file.
EMSCRIPTEN_KEEPALIVE const char* yux_frame_info(int n) {
    if (!in_range(n, datafile::movement_records)) return "";
    const tables::movement_record r =
        datafile::movement_at(whole_file(), static_cast<std::size_t>(n));
    const tables::grid_cell lead = tables::cell_of(r.lead);
    page.readout = inspect::format("record %d: lead %d (row %d, column %d), offset %d", n, r.lead,
                                   lead.row, lead.column, r.offset);
    return page.readout.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* yux_palette_info(int e) {
    if (!in_range(e, datafile::palette_entries)) return "";
    const tables::palette_entry p = datafile::palette_at(whole_file(), static_cast<std::size_t>(e));
    page.readout =
        inspect::format("entry %d: red %d, green %d, blue %d", e, p.red, p.green, p.blue);
    return page.readout.c_str();
}

// The wrong values of a damaged file, found when it was inspected, one for each section
// that has any: the section's name, the item, the byte offset and length of the value (an
// offset of the file's size when no value can be named), and the whole file the generator
// writes, to set beside it. A k outside them gives "" and 0.
EMSCRIPTEN_KEEPALIVE int yux_wrong_count() { return static_cast<int>(page.wrong.size()); }
EMSCRIPTEN_KEEPALIVE const char* yux_wrong_section(int k) {
    const wrong_value* w = wrong_at(k);
    return w ? w->section : "";
}
EMSCRIPTEN_KEEPALIVE std::size_t yux_wrong_item(int k) {
    const wrong_value* w = wrong_at(k);
    return w ? w->item : 0;
}
EMSCRIPTEN_KEEPALIVE std::size_t yux_wrong_offset(int k) {
    const wrong_value* w = wrong_at(k);
    return w ? w->offset : 0;
}
EMSCRIPTEN_KEEPALIVE std::size_t yux_wrong_length(int k) {
    const wrong_value* w = wrong_at(k);
    return w ? w->length : 0;
}
EMSCRIPTEN_KEEPALIVE const unsigned char* yux_expected() { return page.expected.data(); }

}  // extern "C"
