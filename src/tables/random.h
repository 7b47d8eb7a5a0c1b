// The random block: a linear congruential generator seeded from the clock.
#pragma once

#include <cstdint>

namespace tables {

// The seed for a clock reading in seconds since 1970: its low 16 bits.
std::uint16_t clock_seed(std::int64_t seconds);

// Draws the next value, 0..32767, and advances the generator state. A fresh state is
// the seed itself.
std::uint16_t next_random(std::uint32_t& state);

}  // namespace tables
