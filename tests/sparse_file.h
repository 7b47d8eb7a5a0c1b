// A sparse file of any size for the tests, made with each platform's own calls: one
// implementation for POSIX systems (sparse_file_posix.cpp) and one for Windows
// (sparse_file_windows.cpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// Makes path a file of size bytes that holds no data, and returns "", or why the file system
// cannot hold it.
std::string make_sparse_file(const std::filesystem::path& path, std::uint64_t size);
