// The page's entry points: the generator and the inspector, on files held in memory.
#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/clock.h"
#include "app/run.h"
#include "datafile/layout.h"
#include "inspect/check.h"
#include "inspect/exports.h"
#include "inspect/report.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/web/js_time.h"
#include "platform/web/memory_file.h"

namespace {

// What the page was last given or made: at most one byte more than a data file holds.
std::vector<unsigned char> shown;
bool shown_whole = false;  // whether it has a data file's size, the one an export needs
std::string report;
std::string message;           // why the last request was refused
platform::memory_file output;  // the last file made: a data file or an export

// How a file came out of the inspector's checks.
enum verdict { not_a_data_file = 0, damaged = 1, valid = 2 };

int inspect_shown(const char* name, std::uintmax_t size, std::int64_t modified) {
    const inspect::findings found = inspect::check(shown.data(), shown.size());
    report = inspect::report(name, size, found, modified);
    shown_whole = found.size_ok;
    if (!found.size_ok) return not_a_data_file;
    return inspect::is_valid(found) ? valid : damaged;
}

}  // namespace

extern "C" {

// The most a page reads of a file: one byte more than a data file, enough to tell one.
EMSCRIPTEN_KEEPALIVE std::size_t yux_read_limit() { return datafile::file_size + 1; }

// Room for the first size bytes of a file the page is given, filled by the caller.
EMSCRIPTEN_KEEPALIVE unsigned char* yux_input(std::size_t size) {
    shown.assign(size, 0);
    return shown.data();
}

// Inspects the bytes put in yux_input: a file of whole_size bytes named name, modified at
// modified_ms (a JavaScript time, as File.lastModified); its verdict.
EMSCRIPTEN_KEEPALIVE int yux_inspect(double whole_size, const char* name, double modified_ms) {
    return inspect_shown(name, static_cast<std::uintmax_t>(whole_size),
                         platform::seconds_of(modified_ms));
}

// Writes a data file as the generator does, seeded from seed_time as from SOURCE_DATE_EPOCH
// (empty: the clock), and inspects it; its verdict, or -1 with yux_message saying why not.
EMSCRIPTEN_KEEPALIVE int yux_generate(const char* seed_time) {
    message = *seed_time ? app::epoch_refusal(seed_time) : "";
    if (!message.empty()) return -1;
    const std::optional<std::int64_t> pinned =
        *seed_time ? app::parse_epoch(seed_time) : std::nullopt;
    std::FILE* fp = output.open();
    if (!fp || !app::write_sections(fp, pinned)) {
        message = std::string("Cant write output file ") + datafile::name + "\n";
        return -1;
    }
    shown.assign(output.data(), output.data() + output.size());
    return inspect_shown(datafile::name, output.size(), platform::seconds_now());
}

// Writes the export that goes to a file with this extension into yux_output; false, with
// yux_message saying why, when there is none or the file shown is not whole.
EMSCRIPTEN_KEEPALIVE bool yux_export(const char* extension) {
    for (const inspect::export_kind& e : inspect::export_kinds) {
        if (std::strcmp(e.extension, extension) != 0) continue;
        if (!shown_whole) {
            message = "nothing to export: the file does not hold the bytes of a data file\n";
            return false;
        }
        std::FILE* out = output.open();
        const bool written = out && e.write(shown.data(), out);
        if (out && platform::close_written(out) == 0 && written) return true;
        message = std::string("the .") + extension + " export could not be written\n";
        return false;
    }
    message = std::string("no export writes .") + extension + " files\n";
    return false;
}

EMSCRIPTEN_KEEPALIVE const char* yux_report() { return report.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* yux_message() { return message.c_str(); }
EMSCRIPTEN_KEEPALIVE const unsigned char* yux_output() { return output.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t yux_output_size() { return output.size(); }

}  // extern "C"
