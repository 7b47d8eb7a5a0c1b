// Running built programs on POSIX systems, beyond what process.h offers everywhere: device
// nodes, pseudo-terminals, and starting and waiting for a program with descriptors of the
// test's choice.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "files.h"
#include "process.h"

// The path of a character device that behaves as /dev/<name> ("full", "null"), for a test
// to write to. Root, who could replace a file in /dev, gets a node of its own in dir, so that
// a fault that replaced the target would only replace that, or "" where none can be made
// (a folder on a file system mounted without devices); anyone else gets /dev/<name>.
std::string device_node(const std::filesystem::path& dir, const std::string& name);

// The same with standard output on a raw pseudo-terminal; false when there is none here.
bool run_on_terminal(const std::string& program, const std::filesystem::path& dir, outcome& result);

// A file descriptor, closed when the object goes.
class unique_fd {
   public:
    explicit unique_fd(int fd = -1) : fd_(fd) {}
    ~unique_fd() { reset(); }
    unique_fd(const unique_fd&) = delete;
    unique_fd& operator=(const unique_fd&) = delete;
    unique_fd(unique_fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    unique_fd& operator=(unique_fd&& other) noexcept;
    int get() const { return fd_; }
    void reset(int fd = -1);

   private:
    int fd_;
};

// A pseudo-terminal in raw mode, so that line feeds reach the reader unchanged: the child's
// side (for its standard output) and the side the test reads.
struct terminal {
    unique_fd reader;
    unique_fd child_side;
};

// Opens a pseudo-terminal; false when there is none here.
bool open_terminal(terminal& term);

// Starts program with args in dir, its standard output on out and standard error on err,
// in a session of its own when new_session is set. Throws when it cannot be started.
pid_t start_program(const std::string& program, const std::filesystem::path& dir,
                    const std::vector<std::string>& args, int out, int err, bool new_session);

// Waits for a started program: its exit status, or -1 when it did not exit normally (then
// signal, when given, is set to the signal that ended it) or was already waited for.
int wait_program(pid_t pid, int* signal = nullptr);

// Appends to text what fd delivers until it has been silent for quiet_ms, or has reached
// its end; false at its end (end of file, or EIO once a terminal's last writer has gone).
bool read_available(int fd, std::string& text, int quiet_ms);
