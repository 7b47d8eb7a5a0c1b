// Putting an export in its place: whole or not at all.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace platform {

// Writes what write puts into a stream to path and returns 0, or the errno of what failed.
// A regular file is written beside path under a temporary name and renamed over it once
// complete, so a failed export leaves nothing behind and a previous file stays as it was.
// A device or a FIFO is written directly and never removed, and so is a writable file in a
// folder where no temporary file can be made.
int put_in_place(const std::string& path, const std::function<bool(std::FILE*)>& write);

}  // namespace platform
