// The colour palette: 1024 entries whose components drift along slow sine waves.
#pragma once

#include <cstdint>

#include "tables/real.h"

namespace tables {

// The largest value a component takes: sin × sin × 31 + 31 stays below 62 + 1.
constexpr int max_component = 62;

// One palette entry; each component is on the six-bit scale 0..max_component.
struct palette_entry {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

// The three components of one entry just before each is truncated to a whole number.
struct palette_reals {
    real red;
    real green;
    real blue;
};

// The components of entry i (0 to 1023) before their truncations.
palette_reals palette_values(std::uint32_t i);

// Palette entry i (0 to 1023).
palette_entry palette(std::uint32_t i);

// A six-bit palette component on the eight-bit scale: 0 stays 0 and 63 becomes 255. A
// damaged file's component above 63 is past the top of the scale, and shows at the top.
constexpr std::uint8_t eight_bit(std::uint8_t six_bit) {
    if (six_bit > 63) return 255;
    return static_cast<std::uint8_t>((six_bit << 2) | (six_bit >> 4));
}

}  // namespace tables
