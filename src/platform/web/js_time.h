// JavaScript's times, milliseconds since 1970 in a double, as the program's seconds.
#pragma once

#include <cstdint>

namespace platform {

// The second a JavaScript time falls in, as stat(2) gives a file's time: rounded down, also
// before 1970.
std::int64_t seconds_of(double milliseconds);

}  // namespace platform
