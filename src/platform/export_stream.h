// Writing an export into an open stream, the same on every platform.
#pragma once

#include <cstdio>
#include <functional>

namespace platform {

// Lets write fill the stream, then flushes and closes it; 0, or the errno of the first
// failure (EIO when the failure set none).
int write_then_close(std::FILE* out, const std::function<bool(std::FILE*)>& write);

// The same through a binary stream of its own over a descriptor, which it then closes.
int write_to_descriptor(int fd, const std::function<bool(std::FILE*)>& write);

}  // namespace platform
