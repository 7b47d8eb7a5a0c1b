// Temporary folders, whole files and their text for the tests, on every platform.
#pragma once

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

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

// Writes text to a file, replacing it, its bytes unchanged: no CR before LF on Windows.
void write_text(const std::filesystem::path& path, const std::string& text);

// The whole contents of a file as text, its bytes unchanged.
std::string text_of(const std::filesystem::path& path);

// The names in a folder, to show what was or was not left behind.
std::set<std::string> names_in(const std::filesystem::path& dir);

// Whether text holds part anywhere.
bool contains(const std::string& text, const std::string& part);

// A stream whose bytes are read back once it is closed: in memory (open_memstream) where the
// C library offers it, else in a file of a temporary folder (Windows' C library has no
// stream in memory).
class captured_stream {
   public:
    captured_stream();
    ~captured_stream();
    captured_stream(const captured_stream&) = delete;
    captured_stream& operator=(const captured_stream&) = delete;
    std::FILE* get() const { return stream_; }
    // Closes the stream and returns every byte written to it.
    std::vector<unsigned char> bytes();

   private:
    temp_folder folder_;
    char* memory_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_ = nullptr;
};
