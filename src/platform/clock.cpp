// The wall clock where the C library's time_t has 64 bits: time(2).
#include "platform/clock.h"

#include <ctime>

namespace platform {

std::int64_t seconds_now() {
    // The clock goes past 2038 only with a 64-bit time_t, which 32-bit Linux gives with
    // _TIME_BITS=64.
    static_assert(sizeof(std::time_t) >= sizeof(std::int64_t), "time_t must have 64 bits");
    return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace platform
