// The random section a seed gives: the one place where a seed becomes the stream of values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "datafile/layout.h"
#include "tables/random.h"

namespace datafile {

// Calls each(k, rval) for the values k = 0..32767 of the random section of a run seeded with
// seed, in order, and stops early when each returns false. True when it went to the end.
template <typename Each>
bool random_stream(std::uint16_t seed, Each each) {
    std::uint32_t state = seed;
    for (std::size_t k = 0; k < random_values; ++k)
        if (!each(k, tables::next_random(state))) return false;
    return true;
}

}  // namespace datafile
