// Running a built program for the end-to-end tests, on POSIX systems: fork, poll, pipes and
// pseudo-terminals.
#include "process_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// A child that prints nothing for this long is taken to hang: it is killed and the test fails.
constexpr int silence_limit_ms = 50000;

std::runtime_error system_error(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// A pipe whose ends are not inherited by any program started later. The ends are made
// close-on-exec as they are created, so a program started meanwhile from another thread
// cannot inherit them; where pipe2 is missing, fcntl right after pipe is the best there is.
void make_pipe(unique_fd& read_end, unique_fd& write_end) {
    int ends[2];
#ifdef __linux__
    if (pipe2(ends, O_CLOEXEC) != 0) throw system_error("pipe2");
    read_end.reset(ends[0]);
    write_end.reset(ends[1]);
#else
    if (pipe(ends) != 0) throw system_error("pipe");
    read_end.reset(ends[0]);
    write_end.reset(ends[1]);
    if (fcntl(ends[0], F_SETFD, FD_CLOEXEC) != 0 || fcntl(ends[1], F_SETFD, FD_CLOEXEC) != 0)
        throw system_error("fcntl");
#endif
}

// Reads once from fd into text; false at its end.
bool read_some(int fd, std::string& text) {
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && errno == EAGAIN;
    }
}

// Reads standard output and standard error together until both reach their end.
void read_both(pid_t pid, int out, int err, outcome& result) {
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string* texts[2] = {&result.out, &result.err};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const int ready = poll(fds, 2, silence_limit_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            kill(pid, SIGKILL);
            wait_program(pid);
            throw std::runtime_error("the program printed nothing for 50 s and was killed");
        }
        for (int k = 0; k < 2; ++k)
            if (fds[k].fd >= 0 && fds[k].revents != 0 && !read_some(fds[k].fd, *texts[k]))
                fds[k].fd = -1;
    }
}

outcome run_with_output(const std::string& program, const fs::path& dir,
                        const std::vector<std::string>& args, unique_fd out_reader,
                        unique_fd out_child, bool new_session) {
    unique_fd err_reader, err_child;
    make_pipe(err_reader, err_child);
    outcome result;
    result.started = std::time(nullptr);
    const pid_t pid =
        start_program(program, dir, args, out_child.get(), err_child.get(), new_session);
    out_child.reset();
    err_child.reset();
    read_both(pid, out_reader.get(), err_reader.get(), result);
    result.status = wait_program(pid, &result.signal);
    result.ended = std::time(nullptr);
    return result;
}

}  // namespace

unique_fd& unique_fd::operator=(unique_fd&& other) noexcept {
    if (this != &other) {
        reset(other.fd_);
        other.fd_ = -1;
    }
    return *this;
}

void unique_fd::reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
}

pid_t start_program(const std::string& program, const fs::path& dir,
                    const std::vector<std::string>& args, int out, int err, bool new_session) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The tests check the generator against the clock: a SOURCE_DATE_EPOCH of the caller's,
    // as a package build sets, would pin it. A test that pins it runs the program via env.
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "SOURCE_DATE_EPOCH=", 18) != 0) env.push_back(*e);
    env.push_back(nullptr);
    // Where the tests were started with SIGCHLD ignored, the system would reap each child
    // as it ends, and its status could not be read.
    signal(SIGCHLD, SIG_DFL);
    const pid_t pid = fork();
    if (pid < 0) throw system_error("fork");
    if (pid == 0) {
        if (new_session) setsid();
        // The program starts with the usual ending signals, whatever the tests started with
        // (a background job ignores SIGINT): the tests see what a user's program would.
        for (const int sig : {SIGHUP, SIGINT, SIGPIPE, SIGQUIT, SIGTERM}) signal(sig, SIG_DFL);
        if (chdir(dir.c_str()) != 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0)
            _exit(127);
        // Nothing but the three standard descriptors reaches the program, as from a shell:
        // a test that names /dev/fd/3 names a closed descriptor.
        if (close_range(3, ~0U, 0) != 0)
            for (int fd = 3; fd < 1024; ++fd) close(fd);
        execve(argv[0], argv.data(), env.data());
        _exit(127);
    }
    return pid;
}

// A child that was already waited for has no status left to read: that is -1, not an
// exception that could end the whole test program while a test still holds its files.
int wait_program(pid_t pid, int* signal) {
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0)
        if (errno != EINTR) return -1;
    if (signal) *signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

bool read_available(int fd, std::string& text, int quiet_ms) {
    pollfd p = {fd, POLLIN, 0};
    for (;;) {
        const int ready = poll(&p, 1, quiet_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) throw system_error("poll");
        if (ready == 0) return true;
        if (!read_some(fd, text)) return false;
    }
}

outcome run_program(const std::string& program, const fs::path& dir,
                    const std::vector<std::string>& args) {
    unique_fd reader, child_side;
    make_pipe(reader, child_side);
    return run_with_output(program, dir, args, std::move(reader), std::move(child_side), false);
}

bool open_terminal(terminal& term) {
    term.reader.reset(posix_openpt(O_RDWR | O_NOCTTY));
    if (term.reader.get() < 0 || grantpt(term.reader.get()) != 0 ||
        unlockpt(term.reader.get()) != 0)
        return false;
    fcntl(term.reader.get(), F_SETFD, FD_CLOEXEC);
    const char* name = ptsname(term.reader.get());
    if (!name) return false;
    term.child_side.reset(open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    termios raw{};
    if (term.child_side.get() < 0 || tcgetattr(term.child_side.get(), &raw) != 0) return false;
    cfmakeraw(&raw);
    return tcsetattr(term.child_side.get(), TCSANOW, &raw) == 0;
}

bool run_on_terminal(const std::string& program, const fs::path& dir, outcome& result) {
    terminal term;
    if (!open_terminal(term)) return false;
    result =
        run_with_output(program, dir, {}, std::move(term.reader), std::move(term.child_side), true);
    return true;
}

namespace {

// The user and group of programs run without root's rights: nobody.
constexpr uid_t unprivileged_id = 65534;

}  // namespace

bool drop_root(std::string& program, std::vector<std::string>& args) {
    if (geteuid() != 0) return true;
    const char setpriv[] = "/usr/bin/setpriv";
    if (access(setpriv, X_OK) != 0) return false;
    const std::string id = std::to_string(unprivileged_id);
    args.insert(args.begin(), {"--reuid=" + id, "--regid=" + id, "--clear-groups", program});
    program = setpriv;
    return true;
}

void give_to_unprivileged_user(const fs::path& path) {
    if (geteuid() == 0 && lchown(path.c_str(), unprivileged_id, unprivileged_id) != 0)
        throw system_error("lchown " + path.string());
}

std::string device_node(const fs::path& dir, const std::string& name) {
    const std::string system_node = "/dev/" + name;
    struct stat info {};
    if (geteuid() != 0 || stat(system_node.c_str(), &info) != 0 || !S_ISCHR(info.st_mode))
        return system_node;
    const std::string own = (dir / name).string();
    // Root never gets the system's own node: a fault could replace it.
    if (mknod(own.c_str(), S_IFCHR | 0666, info.st_rdev) != 0) return "";
    // A file system mounted without devices keeps the node from opening.
    const int fd = open(own.c_str(), O_WRONLY);
    if (fd < 0) {
        unlink(own.c_str());
        return "";
    }
    close(fd);
    return own;
}
