// Checking a data file against the generator: its size, its tables, its random seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace inspect {

// The items of one section that differ from the generator's, and the first of them.
struct mismatch {
    std::size_t count = 0;
    std::size_t item = 0;
    const char* field = "";
    long expected = 0;
    long found = 0;
    std::size_t byte = 0;  // where the field starts in the file
};

// The seed whose stream comes nearest a random section that no seed gives whole: how many
// of its values the section holds, and the first value where they part.
struct near_seed {
    std::uint16_t seed = 0;
    std::size_t matches = 0;
    std::size_t first_differing = 0;
    unsigned found = 0;     // the section's value there
    unsigned expected = 0;  // the seed's
};

// What a check found in a buffer that should hold a whole data file.
struct findings {
    bool size_ok = false;
    mismatch movement;
    mismatch palette;
    std::size_t random_too_large = 0;  // values above 32767
    std::size_t first_too_large = 0;
    unsigned first_too_large_value = 0;
    std::optional<std::uint16_t> seed;  // the seed whose stream the random section is
    std::optional<near_seed> nearest;   // without one: a seed that gives most of the values
};

// Checks size bytes of data. The sections are only looked at when the size is right.
findings check(const unsigned char* data, std::size_t size);

// Whether the findings are those of a file the generator wrote.
bool is_valid(const findings& found);

// The seed whose generator stream the random section of a whole data file holds, if any.
std::optional<std::uint16_t> find_seed(const unsigned char* data);

// Without a seed that gives the whole random section of a data file: the seed that gives
// the most of its values, when that is more than half of them. Only seeds that give one of
// the values at every 256th place are counted, so a section damaged at each of those places
// has none.
std::optional<near_seed> nearest_seed(const unsigned char* data);

// The latest second at or before modified whose low 16 bits are seed: when the clock was
// most likely read for the random section. None when that second is earlier than any a
// 64-bit count of seconds holds.
std::optional<std::int64_t> likely_generation_time(std::int64_t modified, std::uint16_t seed);

}  // namespace inspect
