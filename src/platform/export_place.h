// Putting an export in its place: whole or not at all.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace platform {

// Writes what write puts into a stream to path and returns 0, or the errno of what failed.
// The name is followed, links included, to the file it lands on. The program's own standard
// output or error, by any name of it (/dev/stdout, /dev/fd/2, /proc/self/fd/1, another name
// of the same file), is written through its descriptor: after what the program printed
// there, appending where it was opened to append, and never replaced. A regular file is
// written beside it under a temporary name (a shorter one where the name leaves no room for
// a suffix) and renamed over it once complete, so a failed export, or one ended by SIGINT,
// SIGTERM or SIGHUP, leaves nothing behind and a previous file stays as it was. A device or
// a FIFO is written directly and never removed, and so is a writable file in a folder where
// no temporary file can be made.
int put_in_place(const std::string& path, const std::function<bool(std::FILE*)>& write);

}  // namespace platform
