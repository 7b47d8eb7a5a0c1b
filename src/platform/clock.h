// The wall clock, one implementation per platform.
#pragma once

#include <cstdint>

namespace platform {

// Seconds since 1970 now, as a 64-bit count whatever the width of the C library's time_t.
std::int64_t seconds_now();

}  // namespace platform
