// A run of a program held in the middle of its writes by strace, so that others can start
// while it writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "process_posix.h"

// The path of strace, or an empty string when it is not installed or cannot trace here (as
// in a container that forbids ptrace).
std::string find_strace();

// The options every strace run here starts with: follow children, and let a sanitizer build
// run under it (LeakSanitizer cannot work under ptrace, so the traced program skips it; a
// library loaded with LD_PRELOAD may come before the sanitizer's).
std::vector<std::string> strace_options();

// Starts program with args in dir under strace, each of its writes held for delay_us
// microseconds after it is done; the outcome is strace's, which is the program's.
std::future<outcome> start_held_run(const std::string& strace, const std::string& program,
                                    const std::filesystem::path& dir, long delay_us,
                                    const std::vector<std::string>& args = {});

// Runs program with args in dir under strace with every close(2) of path failing with EIO,
// as a network file system reports there a write it lost; the outcome is the program's.
outcome run_with_failing_close(const std::string& strace, const std::string& program,
                               const std::filesystem::path& dir, const std::string& path,
                               const std::vector<std::string>& args);

// Runs program with args in dir under strace with every call named in calls (such as
// "fsync,fdatasync") failing with error (such as "EIO"); the outcome is the program's.
outcome run_with_failing_calls(const std::string& strace, const std::string& program,
                               const std::filesystem::path& dir, const std::string& calls,
                               const std::string& error, const std::vector<std::string>& args);

// Runs program with args in dir under strace with the first call named call failing with
// error; the later ones are made; the outcome is the program's.
outcome run_with_first_call_failing(const std::string& strace, const std::string& program,
                                    const std::filesystem::path& dir, const std::string& call,
                                    const std::string& error, const std::vector<std::string>& args);

// How many times program, run with args in dir under strace, makes the system call named;
// -1 when strace cannot trace it here.
int count_calls(const std::string& strace, const std::string& program,
                const std::filesystem::path& dir, const std::string& call,
                const std::vector<std::string>& args);

// Runs program with args in dir under strace, sending it signal as it starts its write
// number write (counted from 1); the outcome is the program's.
outcome run_with_signal_at_write(const std::string& strace, const std::string& program,
                                 const std::filesystem::path& dir, int signal, int write,
                                 const std::vector<std::string>& args);

// Starts program with args in dir under strace, in a process group of its own, each call
// named in calls (such as "rename,renameat,renameat2") held for delay_us microseconds as it
// is entered; what it prints goes nowhere. Returns strace's pid, which is the group's.
pid_t start_held_at_calls(const std::string& strace, const std::string& program,
                          const std::filesystem::path& dir, const std::string& calls, long delay_us,
                          const std::vector<std::string>& args);

// Waits, ten seconds at most, until the program that strace (strace_pid) started is held as
// it enters a system call whose number is among numbers (SYS_rename and the like); false as
// soon as the run has ended without it, and when /proc cannot tell.
bool wait_until_held(pid_t strace_pid, const std::vector<long>& numbers);

// Waits, ten seconds at most, until file holds more than size bytes; false if it never does.
bool wait_for_size(const std::filesystem::path& file, std::uintmax_t size);
