// Checks a data file's bytes against what the generator computes.
#include "inspect/check.h"

#include <limits>
#include <vector>

#include "datafile/random_stream.h"
#include "datafile/reader.h"
#include "tables/movement.h"
#include "tables/palette.h"

namespace inspect {

namespace {

// Notes one differing field; only the first difference of a section is kept in detail.
void note(mismatch& m, std::size_t item, const char* field, long expected, long found,
          std::size_t byte) {
    if (m.count == 0) m = {0, item, field, expected, found, byte};
}

mismatch check_movement(const unsigned char* data) {
    mismatch m;
    for (std::uint32_t k = 0; k < datafile::movement_records; ++k) {
        const tables::movement_record e = tables::movement(k);
        const tables::movement_record f = datafile::movement_at(data, k);
        if (f.lead == e.lead && f.offset == e.offset) continue;
        const std::size_t at = datafile::movement_record_byte(k);
        if (f.lead != e.lead)
            note(m, k, "lead", e.lead, f.lead, at);
        else
            note(m, k, "offset", e.offset, f.offset, at + datafile::word_size);
        ++m.count;
    }
    return m;
}

mismatch check_palette(const unsigned char* data) {
    mismatch m;
    const char* names[] = {"red", "green", "blue"};
    for (std::size_t k = 0; k < datafile::palette_entries; ++k) {
        const tables::palette_entry e = tables::palette(static_cast<std::uint32_t>(k));
        const tables::palette_entry f = datafile::palette_at(data, k);
        const std::uint8_t expected[] = {e.red, e.green, e.blue};
        const std::uint8_t found[] = {f.red, f.green, f.blue};
        bool differs = false;
        for (int c = 0; c < 3; ++c) {
            if (found[c] == expected[c] || differs) continue;
            note(m, k, names[c], expected[c], found[c],
                 datafile::palette_entry_byte(k) +
                     static_cast<std::size_t>(c) * datafile::byte_size);
            differs = true;
        }
        if (differs) ++m.count;
    }
    return m;
}

}  // namespace

std::optional<std::uint16_t> find_seed(const unsigned char* data) {
    // Most seeds differ at the first value, where the comparison stops.
    for (std::uint32_t seed = 0; seed <= 0xFFFF; ++seed) {
        if (datafile::random_section_is_from(data, static_cast<std::uint16_t>(seed)))
            return static_cast<std::uint16_t>(seed);
    }
    return std::nullopt;
}

namespace {

constexpr std::size_t sample_stride = 256;
constexpr std::size_t seed_count = 0x10000;

// The seeds that give the section's value at one of every sample_stride-th places. After k
// draws the state is mul * seed + add (modulo 2^32), as the generator's step is affine; mul
// and add are read off the states of seeds 1 and 0, so the generator is stepped only here.
std::vector<std::uint16_t> sampled_seeds(const unsigned char* data) {
    std::vector<bool> picked(seed_count, false);
    std::vector<std::uint16_t> seeds;
    std::uint32_t from_zero = 0, from_one = 1;
    for (std::size_t k = 0; k < datafile::random_values; ++k) {
        const std::uint32_t mul = from_one - from_zero, add = from_zero;
        tables::next_random(from_zero);
        tables::next_random(from_one);
        if (k % sample_stride != 0) continue;
        const unsigned want = datafile::random_at(data, k);
        for (std::uint32_t seed = 0; seed < seed_count; ++seed) {
            std::uint32_t state = mul * seed + add;
            if (tables::next_random(state) != want || picked[seed]) continue;
            picked[seed] = true;
            seeds.push_back(static_cast<std::uint16_t>(seed));
        }
    }
    return seeds;
}

// How far seed's stream agrees with the section; counting stops once half of the values
// differ, for then the seed cannot be the one that gives more than half.
near_seed compare_with_seed(const unsigned char* data, std::uint16_t seed) {
    near_seed n;
    n.seed = seed;
    std::size_t differing = 0;
    datafile::random_stream(seed, [&](std::size_t k, std::uint16_t rval) {
        const unsigned value = datafile::random_at(data, k);
        if (value == rval) {
            ++n.matches;
            return true;
        }
        if (differing++ == 0) {
            n.first_differing = k;
            n.found = value;
            n.expected = rval;
        }
        return differing < datafile::random_values / 2;
    });
    return n;
}

}  // namespace

std::optional<near_seed> nearest_seed(const unsigned char* data) {
    std::optional<near_seed> best;
    for (const std::uint16_t seed : sampled_seeds(data)) {
        const near_seed n = compare_with_seed(data, seed);
        if (n.matches > datafile::random_values / 2 && (!best || n.matches > best->matches))
            best = n;
    }
    return best;
}

findings check(const unsigned char* data, std::size_t size) {
    findings found;
    found.size_ok = size == datafile::file_size;
    if (!found.size_ok) return found;

    found.movement = check_movement(data);
    found.palette = check_palette(data);
    for (std::size_t k = 0; k < datafile::random_values; ++k) {
        const unsigned value = datafile::random_at(data, k);
        if (value <= datafile::max_random_value) continue;
        if (found.random_too_large++ == 0) {
            found.first_too_large = k;
            found.first_too_large_value = value;
        }
    }
    if (found.random_too_large == 0) found.seed = find_seed(data);
    // A value above 32767 is one no seed gives, as a flipped top bit makes it: the seed that
    // gives the others is still worth naming.
    if (!found.seed) found.nearest = nearest_seed(data);
    return found;
}

bool is_valid(const findings& found) {
    return found.size_ok && found.movement.count == 0 && found.palette.count == 0 &&
           found.random_too_large == 0 && found.seed.has_value();
}

// How far back the seed's second lies is (modified - seed) modulo 65536, worked out from
// modified's own remainder so that no step can overflow, whatever the file's time.
std::optional<std::int64_t> likely_generation_time(std::int64_t modified, std::uint16_t seed) {
    const long long remainder = static_cast<long long>(modified % 65536);  // -65535..65535
    const long long back = ((remainder - seed) % 65536 + 65536) % 65536;
    if (modified < std::numeric_limits<std::int64_t>::min() + back) return std::nullopt;
    return modified - static_cast<std::int64_t>(back);
}

}  // namespace inspect
