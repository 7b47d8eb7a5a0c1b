// Opening the data file for a run's writes, under an exclusive lock.
#pragma once

#include <cstdio>

namespace datafile {

// Opens a file for a new run's data: creates it when missing, waits for an exclusive lock
// on it so that overlapping runs take turns, and only then empties it. The lock holds
// until the file is closed. nullptr when the file cannot be opened or emptied; it is then
// left as it was. A device is written as it is, and where the file system cannot lock, the
// run goes on without the lock.
std::FILE* open_for_run(const char* path);

}  // namespace datafile
