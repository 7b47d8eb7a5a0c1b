// Running a built program in a folder and collecting what it printed and its exit status.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

struct outcome {
    int status = -1;          // exit status, or -1 when it did not exit normally
    std::string out, err;     // standard output and standard error
    std::time_t started = 0;  // the clock read just before the run
    std::time_t ended = 0;    // and just after it
};

// Runs program with args in dir, its standard output going to a pipe.
outcome run_program(const std::string& program, const std::filesystem::path& dir,
                    const std::vector<std::string>& args = {});

// The same with standard output on a raw pseudo-terminal; false when there is none here.
bool run_on_terminal(const std::string& program, const std::filesystem::path& dir, outcome& result);

// A fresh temporary folder, removed with everything in it when the object goes.
class temp_folder {
   public:
    temp_folder();
    ~temp_folder();
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;
    const std::filesystem::path& path() const { return path_; }

   private:
    std::filesystem::path path_;
};

// The whole contents of a file.
std::vector<unsigned char> file_bytes(const std::filesystem::path& path);

// Writes bytes to a file, replacing it.
void write_bytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);
