// Export targets whose handling is a platform's own, for the inspector's export tests: one
// implementation for POSIX systems (export_targets_posix.cpp) and one for Windows
// (export_targets_windows.cpp).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// An export target that every export refuses, and what the error line says after its name.
struct refused_target {
    std::string target;
    std::string after_target;
};

// This platform's ways of naming one file twice, as export options before the data file,
// beyond those every platform has. The links and devices they need are made in dir, which
// holds plasma.dat, old.h and the folder sub. A row that cannot be made here is named in
// left_out, for the test to skip it saying so; one that must be made here fails the test.
std::vector<std::vector<std::string>> platform_collisions(const std::filesystem::path& dir,
                                                          std::string& left_out);

// This platform's targets that cannot be written, beyond those every platform has; usage is
// what a usage error's line ends with. What they need is made in dir, which holds plasma.dat
// and the folder "folder"; left_out as above.
std::vector<refused_target> platform_refusals(const std::filesystem::path& dir,
                                              const std::string& usage, std::string& left_out);
