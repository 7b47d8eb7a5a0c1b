// The run driver: banner, open, movement, palette, seed and random, close, farewell.
#include "app/run.h"

#include <cstdio>

#include "app/clock.h"
#include "app/progress.h"
#include "datafile/file.h"
#include "datafile/writer.h"
#include "platform/console.h"
#include "platform/file_identity.h"
#include "tables/random.h"

namespace app {

namespace {

const char banner[] = "\nYux's Plasma Data Generation (yuxplasm)\n\n";
const char farewell[] = "\nNow, that wasn't so bad ...  was it?\n";

// The console and the data file cannot share a file: the run would write its text into the
// tables, and with ">>" leave a file of the wrong size. Both standard streams are looked at
// before anything is checked or written, so that no refusal either can land in the file:
// refusals go to standard error, or to standard output when standard error goes into the
// data file, and nowhere when both do. A data file that is a terminal or the null device
// keeps nothing, and the run goes ahead.
struct console {
    bool out_in_file;
    bool err_in_file;
    std::FILE* refusals;
};

console look_at_console() {
    console c{};
    c.out_in_file = platform::feeds_file(stdout, datafile::name);
    c.err_in_file = platform::feeds_file(stderr, datafile::name);
    c.refusals = !c.err_in_file ? stderr : !c.out_in_file ? stdout : nullptr;
    return c;
}

bool refuse_console_in_data_file(const console& c) {
    if (!c.out_in_file && !c.err_in_file) return false;
    if (c.refusals)
        std::fprintf(c.refusals,
                     "yuxplasm: the console goes into %s, the file the run writes; nothing was "
                     "written: send the console to another file or to the null device\n",
                     datafile::name);
    return true;
}

}  // namespace

// The file's sections in its order, each under its header with a mark on the bar as each
// item's turn comes.
bool write_sections(std::FILE* fp, std::optional<std::int64_t> seed_time) {
    show_header(movement_bar);
    datafile::write_movement(fp, [](std::uint32_t k) { show_progress(movement_bar, k); });
    show_header(palette_bar);
    datafile::write_palette(fp, [](std::uint32_t k) { show_progress(palette_bar, k); });
    const std::uint16_t seed = tables::clock_seed(clock_reading(seed_time));
    show_header(random_bar);
    datafile::write_random(fp, seed, [](std::uint32_t k) { show_progress(random_bar, k); });
    return datafile::close_written(fp);
}

int run() {
    platform::prepare_console();
    const console c = look_at_console();
    if (refuse_console_in_data_file(c) || refuse_malformed_epoch(c.refusals)) return failure_status;
    std::fputs(banner, stdout);

    std::FILE* fp = datafile::open_for_run(datafile::name);
    if (!fp) {
        std::printf("\aCant open output file %s\n", datafile::name);
        return failure_status;
    }

    if (!write_sections(fp, pinned_epoch())) {
        std::printf("\n\aCant write output file %s\n", datafile::name);
        return failure_status;
    }
    std::fputs(farewell, stdout);
    return 0;
}

}  // namespace app
