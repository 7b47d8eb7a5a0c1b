// The run driver: banner, open, movement, palette, seed and random, close, farewell.
#include "app/run.h"

#include <cstdio>
#include <ctime>

#include "app/phases.h"
#include "datafile/datafile.h"
#include "tables/random.h"

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace app {

namespace {

const char banner[] = "\nYux's Plasma Data Generation (yuxplasm)\n\n";
const char farewell[] = "\nNow, that wasn't so bad ...  was it?\n";

// Each progress mark must show on a terminal the moment it is printed; a file or a pipe
// gets the same characters through the usual block buffer.
void set_console_buffering() {
    if (isatty(fileno(stdout))) std::setvbuf(stdout, nullptr, _IONBF, 0);
}

}  // namespace

bool write_sections(std::FILE* fp) {
    write_movement(fp);
    write_palette(fp);
    write_random(fp, tables::clock_seed(std::time(nullptr)));
    return datafile::close_written(fp);
}

int run() {
    set_console_buffering();
    std::fputs(banner, stdout);

    std::FILE* fp = std::fopen(datafile::name, "wb");
    if (!fp) {
        std::printf("\aCant open output file %s\n", datafile::name);
        return failure_status;
    }

    if (!write_sections(fp)) {
        std::printf("\aCant write output file %s\n", datafile::name);
        return failure_status;
    }
    std::fputs(farewell, stdout);
    return 0;
}

}  // namespace app
