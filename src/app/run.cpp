// The run driver: banner, open, movement, palette, seed and random, close, farewell.
#include "app/run.h"

#include <cerrno>
#include <cstdio>

#include "app/clock.h"
#include "app/phases.h"
#include "datafile/datafile.h"
#include "tables/random.h"

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <fcntl.h>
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

// A file opened while descriptor 0, 1 or 2 is closed would take its number, and the console
// would be written into it; the null device fills the gap first. On Windows the C library
// keeps those three descriptors for the console whether or not there is one.
void fill_closed_standard_descriptors() {
#ifndef _WIN32
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = open("/dev/null", O_RDWR);  // the lowest free number: fd
        if (null > fd) close(null);
    }
#endif
}

}  // namespace

bool write_sections(std::FILE* fp) {
    write_movement(fp);
    write_palette(fp);
    write_random(fp, tables::clock_seed(clock_reading()));
    return datafile::close_written(fp);
}

int run() {
    fill_closed_standard_descriptors();
    set_console_buffering();
    if (refuse_malformed_epoch()) return failure_status;
    std::fputs(banner, stdout);

    std::FILE* fp = datafile::create_locked(datafile::name);
    if (!fp) {
        std::printf("\aCant open output file %s\n", datafile::name);
        return failure_status;
    }

    if (!write_sections(fp)) {
        std::printf("\n\aCant write output file %s\n", datafile::name);
        return failure_status;
    }
    std::fputs(farewell, stdout);
    return 0;
}

}  // namespace app
