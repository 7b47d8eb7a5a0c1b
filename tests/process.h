// Running a built program in a folder and collecting what it printed and its exit status, on
// every platform: one implementation for POSIX systems (process_posix.cpp) and one for Windows
// (process_windows.cpp).
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "files.h"

struct outcome {
    int status = -1;          // exit status, or -1 when it did not exit normally
    int signal = 0;           // the signal that ended it, or 0 (always 0 on Windows)
    std::string out, err;     // standard output and standard error
    std::time_t started = 0;  // the clock read just before the run
    std::time_t ended = 0;    // and just after it
};

// Runs program with args in dir, its standard output and standard error going to pipes
// that are read together, so a child that fills one of them cannot stall. On Windows the
// program's console is in text mode: each line must end in CR LF, which comes back as LF
// (a line ending in LF alone fails the test), so that one expected text serves everywhere.
outcome run_program(const std::string& program, const std::filesystem::path& dir,
                    const std::vector<std::string>& args = {});

// Turns program and args into a run as an unprivileged user (nobody, through setpriv) when
// the tests run as root on a POSIX system, who passes every permission check; leaves them as
// they are for anyone else, and on Windows. False when root has no setpriv. A run that gives
// 126 or 127 could not start the program as that user here.
bool drop_root(std::string& program, std::vector<std::string>& args);

// Gives path to the user drop_root runs programs as, when the tests run as root.
void give_to_unprivileged_user(const std::filesystem::path& path);

// A data file written by a real run of the generator, with the clock read around the run.
struct generated_file {
    explicit generated_file(const std::string& generator);
    temp_folder folder;
    outcome run;
    std::vector<unsigned char> bytes;
};

// The data file of one run of generator, made on first use and kept for the test program.
const generated_file& generated_once(const std::string& generator);
