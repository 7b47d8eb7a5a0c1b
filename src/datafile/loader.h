// Loading a data file for a reader: read whole, under a shared lock.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace datafile {

// What was read of a file that should be a data file.
struct loaded_file {
    std::vector<unsigned char> bytes;    // at most one byte more than a data file holds
    std::optional<std::uintmax_t> size;  // none when it is larger and cannot be told
    std::optional<std::time_t> modified;
};

// Reads a file under a shared lock, so that a run writing it finishes first. Reads at most
// one byte more than a data file holds, so that a huge file is not read whole. 0, or the
// errno of what failed: EISDIR for a folder.
int load(const std::string& path, loaded_file& file);

}  // namespace datafile
