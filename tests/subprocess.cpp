// Running a built program for the end-to-end tests.
#include "subprocess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Reads until read returns 0 or fails with anything but EINTR, so it returns only once every
// writer of the pipe or terminal has closed its end.
std::string read_all(int fd) {
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0)
            text.append(buf, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return text;  // end of file, or EIO once a terminal's last writer has gone
    }
}

// Runs the program with its standard output on out_child (read back through out_parent).
outcome run_with_output(const std::string& program, const fs::path& dir,
                        const std::vector<std::string>& args, int out_child, int out_parent,
                        bool new_session) {
    // The pointers point into program and args, which outlive the exec; execv needs a
    // null-terminated array whose first entry is the program's own path.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int err[2];
    if (pipe(err) != 0) throw std::runtime_error("pipe failed");

    outcome result;
    result.started = std::time(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (new_session) setsid();
        // A failed chdir or dup2 exits with 127, the same status as a failed execv, so the parent
        // sees 127 either way.
        if (chdir(dir.c_str()) != 0 || dup2(out_child, STDOUT_FILENO) < 0 ||
            dup2(err[1], STDERR_FILENO) < 0)
            _exit(127);
        close(out_parent);
        close(err[0]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent must drop its own writing ends before reading, or read_all would wait forever on
    // a writer it holds itself.
    close(out_child);
    close(err[1]);
    // Standard output is read to its end before standard error is read at all.
    result.out = read_all(out_parent);
    result.err = read_all(err[0]);
    close(out_parent);
    close(err[0]);
    int wstatus = 0;
    // WEXITSTATUS keeps the low eight bits, so a child that calls exit(127) after a failed exec
    // gives status 127.
    waitpid(pid, &wstatus, 0);
    result.ended = std::time(nullptr);
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return result;
}

}  // namespace

outcome run_program(const std::string& program, const fs::path& dir,
                    const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    return run_with_output(program, dir, args, out[1], out[0], false);
}

// Raw mode keeps the terminal from turning each line feed into carriage return and line feed.
bool run_on_terminal(const std::string& program, const fs::path& dir, outcome& result) {
    // O_NOCTTY keeps the test process from taking this terminal as its controlling one.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) return false;
    if (grantpt(master) != 0 || unlockpt(master) != 0) {
        close(master);
        return false;
    }
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    termios raw{};
    if (slave < 0 || tcgetattr(slave, &raw) != 0) {
        close(master);
        return false;
    }
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    // The slave becomes the child's output and the master is read here; run_with_output closes
    // both.
    result = run_with_output(program, dir, {}, slave, master, true);
    return true;
}

temp_folder::temp_folder() {
    // mkdtemp replaces the trailing XXXXXX in place and makes the folder, so the string must be
    // writable.
    std::string pattern = (fs::temp_directory_path() / "yuxplasm-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

temp_folder::~temp_folder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing; a folder that cannot be removed
    // is left behind.
    fs::remove_all(path_, ignored);
}

std::vector<unsigned char> file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}
