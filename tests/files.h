// Temporary folders, whole files and their text for the tests, on every platform.
#pragma once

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
