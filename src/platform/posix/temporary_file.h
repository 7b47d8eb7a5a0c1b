// The temporary file an export is written to before it takes its target's place, on POSIX
// systems: removed when a signal ends the program first.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

// Makes a new file in the open folder, to become the file target there, with mode under the
// umask; its descriptor, or -1 with errno set. Its name is target's with a dot before and a
// random suffix after, or a short name of its own where that would be too long. Until it is
// kept or discarded, SIGINT, SIGTERM or SIGHUP (unless ignored) removes it and then ends the
// program as the signal would have. One at a time.
int make_temporary(int folder, const std::string& target, mode_t mode);

// Renames the temporary file over target: 0, or the errno of the failure, the temporary
// file then being removed.
int keep_temporary(const std::string& target);

// Removes the temporary file.
void discard_temporary();

}  // namespace platform
