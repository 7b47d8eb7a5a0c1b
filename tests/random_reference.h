// The random section's generator written out for the tests from its published recurrence,
// in 64-bit arithmetic with the modulus spelled out, apart from tables::next_random: a
// reference that does not share the program's code.
#pragma once

#include <cstdint>

// state = (state * 22695477 + 1) mod 2^32; the value drawn is bits 16 to 30 of the new state.
inline std::uint16_t reference_next_random(std::uint64_t& state) {
    state = (state * 22695477u + 1u) % 4294967296u;
    return static_cast<std::uint16_t>(state / 65536u % 32768u);
}
