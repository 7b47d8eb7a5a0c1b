// A temporary file beside an export's target, on POSIX systems, and the signal handler that
// removes it when the program is interrupted.
#include "temporary_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace platform {

namespace {

const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t signal_count = sizeof ending_signals / sizeof ending_signals[0];

// The longest file name most file systems take; a longer temporary name is not tried.
constexpr std::size_t longest_name = 255;

const char suffix[] = ".XXXXXX";
const char short_stem[] = ".yuxplasm-inspect";

// What the handler removes. The name is set before the file is made, and made is set once
// it exists, both while the signals are blocked, so the handler sees either nothing to do
// or a whole name.
int temporary_folder = -1;
char temporary_name[longest_name + 1];
volatile sig_atomic_t made = 0;

struct sigaction previous[signal_count];

// Async-signal-safe: one unlinkat of a name prepared before, then the signal's own ending.
extern "C" void remove_and_end(int sig) {
    if (made) unlinkat(temporary_folder, temporary_name, 0);
    signal(sig, SIG_DFL);
    raise(sig);  // delivered once the handler returns, the signal being blocked until then
}

void block_signals(bool block) {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : ending_signals) sigaddset(&set, sig);
    sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

// A signal ignored when the program started (as nohup does for SIGHUP) stays ignored.
void watch_signals() {
    for (std::size_t k = 0; k < signal_count; ++k) {
        sigaction(ending_signals[k], nullptr, &previous[k]);
        if (previous[k].sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = remove_and_end;
        sigemptyset(&action.sa_mask);
        for (const int sig : ending_signals) sigaddset(&action.sa_mask, sig);
        sigaction(ending_signals[k], &action, nullptr);
    }
}

void restore_signals() {
    for (std::size_t k = 0; k < signal_count; ++k)
        sigaction(ending_signals[k], &previous[k], nullptr);
}

// Puts the next name to try into temporary_name: ".target.XXXXXX", or ".yuxplasm-inspect.XXXXXX"
// when short, the X's random.
void name_temporary(const std::string& target, bool short_form) {
    const std::string stem = short_form ? short_stem : "." + target;
    const std::string name = stem + suffix;
    std::snprintf(temporary_name, sizeof temporary_name, "%s", name.c_str());  // never past it
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    for (std::size_t k = stem.size() + 1; k < std::strlen(temporary_name); ++k)
        temporary_name[k] = letters[pick(random)];
}

}  // namespace

int make_temporary(int folder, const std::string& target, mode_t mode) {
    bool short_form = 1 + target.size() + std::strlen(suffix) > longest_name;
    watch_signals();
    for (int attempt = 0; attempt < 100; ++attempt) {
        name_temporary(target, short_form);
        block_signals(true);
        temporary_folder = folder;
        const int fd =
            openat(folder, temporary_name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        const int error = errno;
        if (fd >= 0) made = 1;
        block_signals(false);
        if (fd >= 0) return fd;
        if (error == ENAMETOOLONG && !short_form) {
            short_form = true;
        } else if (error != EEXIST) {
            restore_signals();
            errno = error;
            return -1;
        }
    }
    restore_signals();
    errno = EEXIST;
    return -1;
}

int keep_temporary(const std::string& target) {
    block_signals(true);
    int error = 0;
    if (renameat(temporary_folder, temporary_name, temporary_folder, target.c_str()) != 0) {
        error = errno;
        unlinkat(temporary_folder, temporary_name, 0);
    }
    made = 0;
    block_signals(false);
    restore_signals();
    return error;
}

void discard_temporary() {
    block_signals(true);
    unlinkat(temporary_folder, temporary_name, 0);
    made = 0;
    block_signals(false);
    restore_signals();
}

}  // namespace platform
