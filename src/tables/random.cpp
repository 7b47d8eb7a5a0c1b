// The random block's generator.
#include "tables/random.h"

namespace tables {

std::uint16_t clock_seed(std::int64_t seconds) {
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(seconds) & 0xFFFFu);
}

// state = state * 22695477 + 1, modulo 2^32 (the unsigned type wraps by itself).
// The low bits of such a generator cycle with short periods, so the value is taken from
// the high half: bits 16 to 30 of the new state, a 15-bit number.
std::uint16_t next_random(std::uint32_t& state) {
    state = static_cast<std::uint32_t>(state * 22695477ul + 1ul);
    return static_cast<std::uint16_t>((state >> 16) & 0x7FFFu);
}

}  // namespace tables
