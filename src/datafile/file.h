// Opening the data file: for a run's writes under an exclusive lock, or whole for reading.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace datafile {

// Opens a file for a new run's data: creates it when missing, waits for an exclusive lock
// on it so that overlapping runs take turns, and only then empties it. The lock holds
// until the file is closed. nullptr when the file cannot be opened or emptied; it is then
// left as it was. A device is written as it is, and where the file system cannot lock, the
// run goes on without the lock.
std::FILE* open_for_run(const char* path);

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
