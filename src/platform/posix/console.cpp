// Setting up the console on POSIX systems.
#include "platform/console.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/file_io.h"

namespace platform {

namespace {

// A file opened while descriptor 0, 1 or 2 is closed would take its number, and the console
// would be written into it; the null device fills the gap first.
void fill_closed_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = open("/dev/null", O_RDWR);  // the lowest free number: fd
        if (null > fd) close(null);
    }
}

}  // namespace

void prepare_console() {
    fill_closed_standard_descriptors();
    // What reaches the console is not checked: a reader that goes away (`yuxplasm | head`)
    // must not end the run, whose status speaks of the data file alone.
    signal(SIGPIPE, SIG_IGN);
    report_file_size_limit_as_write_error();
    if (isatty(fileno(stdout))) std::setvbuf(stdout, nullptr, _IONBF, 0);
}

// A terminal shows the bytes in its own locale's encoding; nothing is set.
void show_utf8_on_console() {}

bool write_utf8(std::FILE* out, const char* text, std::size_t size) {
    return std::fwrite(text, 1, size, out) == size;
}

}  // namespace platform
