// An export's temporary file on POSIX systems: made without a name where the file system can
// (Linux's O_TMPFILE), else under its temporary name, which the signals that end the program
// remove until it is renamed into place.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/export_steps.h"

namespace platform {

namespace {

// The signals that end a program unless it catches them, which the temporary file must not
// outlive. SIGXFSZ is not among them: it is ignored, and a write past the limit fails.
const int ending_signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM,
                              SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU};

// The one temporary file of the run. Its path is set before it is made, and named is set once
// the path exists, both while the signals are blocked, so the handler sees either nothing to
// do or a whole path.
struct temporary_file {
    std::string path;                 // the temporary name, in the target's folder
    volatile sig_atomic_t named = 0;  // the path names the file: a signal removes it
    bool unnamed = false;             // made with O_TMPFILE and linked under no name yet
    bool catching = false;            // the signals' handlers are set
};
temporary_file current;

// Async-signal-safe: one unlink of a path prepared before, then the signal's own ending.
extern "C" void remove_and_end(int sig) {
    if (current.named) unlink(current.path.c_str());
    signal(sig, SIG_DFL);
    raise(sig);  // delivered once the handler returns, the signal being blocked until then
}

// Set once, at the first temporary file; they stay for the rest of the run and end it as the
// signal would, with nothing to remove once the file is in place. A signal ignored when the
// program started (as nohup does for SIGHUP) stays ignored.
void catch_ending_signals() {
    if (current.catching) return;
    current.catching = true;
    struct sigaction action {};
    action.sa_handler = remove_and_end;
    sigemptyset(&action.sa_mask);
    for (const int sig : ending_signals) sigaddset(&action.sa_mask, sig);
    for (const int sig : ending_signals) {
        struct sigaction previous {};
        sigaction(sig, nullptr, &previous);
        if (previous.sa_handler != SIG_IGN) sigaction(sig, &action, nullptr);
    }
}

void block_ending_signals(bool block) {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : ending_signals) sigaddset(&set, sig);
    sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

// Holds the ending signals back while it lives, so that the file's name and named change
// together for the handler; errno survives it.
class signals_held {
   public:
    signals_held() { block_ending_signals(true); }
    ~signals_held() {
        const int error = errno;
        block_ending_signals(false);
        errno = error;
    }
    signals_held(const signals_held&) = delete;
    signals_held& operator=(const signals_held&) = delete;
};

// A file without a name in folder; -1 with errno set, EOPNOTSUPP, EISDIR (older kernels) or
// EINVAL where the file system cannot make one.
int open_unnamed(const std::string& folder, mode_t mode) {
#ifdef O_TMPFILE
    return open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#else
    (void)folder;
    (void)mode;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// Gives the open file a name: by the descriptor itself where the system lets this program,
// else through its link in /proc, as systemd's link_tmpfile does. Fails with EEXIST when the
// name is taken.
bool link_unnamed(int fd, const std::string& path) {
#ifdef AT_EMPTY_PATH
    if (linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) return false;
#endif
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Moves temporary to file unless a file has taken that name since the target was found:
// in one step where the file system can refuse a name that exists, else after a look.
int rename_to_new_name(const std::string& temporary, const std::string& file) {
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    struct stat taken {};
    if (lstat(file.c_str(), &taken) == 0) return EEXIST;
    return rename(temporary.c_str(), file.c_str()) == 0 ? 0 : errno;
}

}  // namespace

// An existing file's permission bits are handed on; a new one gets open(2)'s 0666 under the
// umask.
int create_temporary(const target& t, const std::string& name, bool& named) {
    catch_ending_signals();
    current.path = t.folder + name;
    current.named = 0;
    const mode_t mode = t.exists ? 0600 : 0666;
    int fd = open_unnamed(t.folder, mode);
    current.unnamed = fd >= 0;
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
    if (fd < 0) {
        const signals_held held;
        fd = open(current.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        current.named = fd >= 0;
    }
    named = !current.unnamed;
    if (fd >= 0 && t.exists) fchmod(fd, static_cast<mode_t>(t.keep));
    return fd;
}

bool sync_to_disk(std::FILE* out) { return fsync(fileno(out)) == 0; }

// A file made under its name has nothing to do: the name stays until it is renamed or
// removed. A file without one is linked under the name asked for, which a signal removes
// only when it is the temporary name.
bool keep_temporary(std::FILE* out, const target& t, const std::string& name) {
    if (!current.unnamed) return true;
    const std::string path = t.folder + name;
    const signals_held held;
    const bool linked = link_unnamed(fileno(out), path);
    current.unnamed = !linked;
    current.named = linked && path == current.path;
    return linked;
}

int replace_with(const target& t, const std::string& name) {
    const std::string temporary = t.folder + name, file = t.folder + t.name;
    const signals_held held;
    int error = 0;
    if (!t.exists)
        error = rename_to_new_name(temporary, file);
    else if (rename(temporary.c_str(), file.c_str()) != 0)
        error = errno;
    if (error != 0) unlink(temporary.c_str());
    current.named = 0;
    return error;
}

// The name made or kept: the target's own name, when the file was linked under it, is not
// the temporary file's.
void remove_temporary(const target&, const std::string&) {
    const signals_held held;
    if (current.named) unlink(current.path.c_str());
    current.named = 0;
}

}  // namespace platform
