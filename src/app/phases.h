// The three phases of a run: each shows its header and bar around its section's writer.
#pragma once

#include <cstdint>
#include <cstdio>

namespace app {

// Writes the 10000 movement records, with the movement phase's header and bar.
void write_movement(std::FILE* fp);

// Writes the 1024 palette entries, with the palette phase's header and bar.
void write_palette(std::FILE* fp);

// Writes the 32768 random values drawn from a generator started at seed.
void write_random(std::FILE* fp, std::uint16_t seed);

}  // namespace app
