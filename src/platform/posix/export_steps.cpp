// The steps of putting an export in its place on POSIX systems: names followed link by link
// as text, files told apart by device and inode, and a temporary file that has no name until
// it is whole (Linux's O_TMPFILE), or else one that a signal removes.
#include "platform/export_steps.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/posix/file_identity.h"

namespace platform {

namespace {

// The most links followed for one name, as Linux allows.
constexpr int max_links = 40;

// The longest link text read; longer is no name the system could open.
constexpr std::size_t max_link_text = 65536;

// Splits a path into its folder, as a prefix ending in '/' ("" for the current folder), and
// its last name. Trailing slashes are dropped; the root itself is "/" and ".".
void split(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) {
        folder = "/";
        name = ".";
        return;
    }
    const std::size_t slash = path.rfind('/', end);
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    folder = path.substr(0, start);
    name = path.substr(start, end + 1 - start);
}

// The text of the link at path; false with errno set.
bool read_link(const std::string& path, std::string& text) {
    for (std::size_t size = 256; size <= max_link_text; size *= 2) {
        std::vector<char> buf(size);
        const ssize_t n = readlink(path.c_str(), buf.data(), size);
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < size) {
            text.assign(buf.data(), static_cast<std::size_t>(n));
            return true;
        }
    }
    errno = ENAMETOOLONG;
    return false;
}

// The signals that end a program unless it catches them, which the temporary file must not
// outlive. SIGXFSZ is not among them: it is ignored, and a write past the limit fails.
const int ending_signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM,
                              SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU};

// The temporary file a signal removes: its path is set before it is made, and made is set
// once it exists, both while the signals are blocked, so the handler sees either nothing to
// do or a whole path.
std::string temporary_path;
volatile sig_atomic_t made = 0;

// Async-signal-safe: one unlink of a path prepared before, then the signal's own ending.
extern "C" void remove_and_end(int sig) {
    if (made) unlink(temporary_path.c_str());
    signal(sig, SIG_DFL);
    raise(sig);  // delivered once the handler returns, the signal being blocked until then
}

// Set once, at the first temporary file; they stay for the rest of the run and end it as the
// signal would, with nothing to remove once the file is kept. A signal ignored when the
// program started (as nohup does for SIGHUP) stays ignored.
void catch_ending_signals() {
    static bool caught = false;
    if (caught) return;
    caught = true;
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

}  // namespace

// The system's own lookup says whether the file exists and what it is; the walk by the
// links' text says where it is or would be made. The two differ only for the system's own
// links (/proc/self/fd/N), whose text does not always name the file.
int find_target(const std::string& path, target& found) {
    found = target{};
    found.path = path;
    if (path.empty()) return ENOENT;
    struct stat reached {};
    const bool exists = stat(path.c_str(), &reached) == 0;
    if (!exists && errno != ENOENT) return errno;
    std::string walked = path;
    struct stat here {};
    bool by_name = false;
    for (int links = 0;; ++links) {
        split(walked, found.folder, found.name);
        struct stat folder {};
        if (stat(found.folder.empty() ? "." : found.folder.c_str(), &folder) != 0) return errno;
        const std::string file = found.folder + found.name;
        by_name = lstat(file.c_str(), &here) == 0;
        if (!by_name && errno != ENOENT) return errno;
        if (!by_name && !exists) {
            found.identity = {identity_from(folder), found.name};
            found.folder_named = path.back() == '/';
            return 0;
        }
        if (!by_name || !S_ISLNK(here.st_mode)) break;
        if (links == max_links) return ELOOP;
        std::string text;
        if (!read_link(file, text)) return errno;
        // A relative link starts from the folder it sits in.
        walked = !text.empty() && text[0] == '/' ? text : found.folder + text;
    }
    by_name = by_name && here.st_dev == reached.st_dev && here.st_ino == reached.st_ino;
    found.exists = true;
    found.identity = {identity_from(reached), ""};
    found.folder_named = S_ISDIR(reached.st_mode) || path.back() == '/';
    found.regular = S_ISREG(reached.st_mode) && by_name;
    // Only read, write and execute: writing a file takes set-user-ID and set-group-ID away,
    // and the sticky bit means nothing on a file.
    found.keep = reached.st_mode & 0777;
    if (found.regular && access((found.folder + found.name).c_str(), W_OK) != 0)
        found.write_error = errno;
    return 0;
}

int duplicate_output(std::FILE* stream) { return fcntl(fileno(stream), F_DUPFD_CLOEXEC, 0); }

// By the name as given: only it reaches a file that the system's own links alone reach.
int open_directly(const target& t) {
    return open(t.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

namespace {

// The temporary file of the export under way, made without a name where the file system
// can (O_TMPFILE): nothing is left of it, whatever ends the program, until make_lasting links
// it. Then it takes the target's name itself when the target was missing, for a link never
// replaces a name, or its temporary name, to be renamed over the target. Elsewhere it is
// made under its temporary name, which a signal removes.
struct unnamed_file {
    bool unnamed = false;   // made with O_TMPFILE, not yet linked
    bool in_place = false;  // linked as the target itself
    std::string target;     // the target's path when it was missing, else ""
};
unnamed_file current;

#ifdef O_TMPFILE
// A file without a name in folder; -1 with errno set, EOPNOTSUPP or EISDIR (older kernels)
// where the file system cannot make one.
int open_unnamed(const std::string& folder, mode_t mode) {
    return open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

// Gives the open file a name: by the descriptor itself where the system lets this program,
// else through its link in /proc, as systemd's link_tmpfile does. Fails with EEXIST when the
// name is taken.
bool link_unnamed(int fd, const std::string& path) {
    if (linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) return false;
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}
#endif

}  // namespace

// An existing file's permission bits are handed on; a new one gets open(2)'s 0666 under the
// umask.
int create_temporary(const target& t, const std::string& name) {
    catch_ending_signals();
    current = unnamed_file{};
    temporary_path = t.folder + name;
    int fd = -1;
#ifdef O_TMPFILE
    fd = open_unnamed(t.folder, t.exists ? 0600 : 0666);
    if (fd >= 0) {
        current.unnamed = true;
        current.target = t.exists ? "" : t.folder + t.name;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return -1;
    }
#endif
    if (fd < 0) {
        block_ending_signals(true);
        fd = open(temporary_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  t.exists ? 0600 : 0666);
        const int error = errno;
        if (fd >= 0) made = 1;
        block_ending_signals(false);
        errno = error;
    }
    if (fd >= 0 && t.exists) fchmod(fd, static_cast<mode_t>(t.keep));
    return fd;
}

// A file without a name is linked once its bytes are on the disk: as the target, or under
// its temporary name, which a signal then removes.
bool make_lasting(std::FILE* out) {
    if (fsync(fileno(out)) != 0) return false;
#ifdef O_TMPFILE
    if (!current.unnamed) return true;
    if (!current.target.empty()) {
        if (!link_unnamed(fileno(out), current.target)) return false;
        current.in_place = true;
        return true;
    }
    block_ending_signals(true);
    const bool linked = link_unnamed(fileno(out), temporary_path);
    const int error = errno;
    if (linked) made = 1;
    block_ending_signals(false);
    errno = error;
    return linked;
#else
    return true;
#endif
}

namespace {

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

int replace_with(const target& t, const std::string& name) {
    if (current.in_place) return 0;
    const std::string temporary = t.folder + name, file = t.folder + t.name;
    block_ending_signals(true);
    int error = 0;
    if (!t.exists)
        error = rename_to_new_name(temporary, file);
    else if (rename(temporary.c_str(), file.c_str()) != 0)
        error = errno;
    if (error != 0) unlink(temporary.c_str());
    made = 0;
    block_ending_signals(false);
    return error;
}

void remove_temporary(const target& t, const std::string& name) {
    block_ending_signals(true);
    if (made) unlink((t.folder + name).c_str());
    made = 0;
    block_ending_signals(false);
}

}  // namespace platform
