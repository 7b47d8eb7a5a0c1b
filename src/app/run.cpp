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

// The bar of each section, in the file's order.
const progress_bar& bar_of(datafile::section s) {
    return s == datafile::section::movement  ? movement_bar
           : s == datafile::section::palette ? palette_bar
                                             : random_bar;
}

// The file's sections in its order, each under its header with a mark on the bar as each
// item's turn comes; the random section's seed is the clock's, read when its turn comes.
const datafile::run_hooks writing_hooks = {
    [](datafile::section s) { show_header(bar_of(s)); },
    [](datafile::section s, std::uint32_t k) { show_progress(bar_of(s), k); },
    [] { return tables::clock_seed(clock_reading(pinned_epoch())); },
};

}  // namespace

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

    if (!datafile::write_file(fp, 0, writing_hooks)) {
        std::printf("\n\aCant write output file %s\n", datafile::name);
        return failure_status;
    }
    std::fputs(farewell, stdout);
    return 0;
}

}  // namespace app
