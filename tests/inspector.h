// Running the built yuxplasm-inspect on the built generator's file, for the end-to-end tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "process.h"

// Runs the inspector with args in dir.
outcome run_inspector(const std::filesystem::path& dir, const std::vector<std::string>& args);

// Runs the inspector with args in dir as a user without root's rights (see drop_root); false,
// with nothing run, when root has no setpriv to drop them.
bool run_inspector_unprivileged(const std::filesystem::path& dir,
                                const std::vector<std::string>& args, outcome& result);

// The data file of one run of the generator, made on first use and kept for the test program.
const generated_file& generator_output();

// The bytes of that file.
inline const std::vector<unsigned char>& valid_bytes() { return generator_output().bytes; }

// The one-line usage the inspector prints after a usage error's reason.
std::string usage_text(const std::filesystem::path& dir);
