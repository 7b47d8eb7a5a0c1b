// The inspector's checks on a buffer: its size, the seed of its random section, and the time
// that seed tells.
#include "inspect/check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <limits>
#include <optional>
#include <vector>

#include "datafile/layout.h"
#include "datafile/reader.h"
#include "random_reference.h"

namespace {

// A whole file's bytes whose random section is the stream of seed; the rest stays zero. The
// stream comes from the tests' own statement of the recurrence, not the program's.
std::vector<unsigned char> file_with_seed(std::uint16_t seed) {
    std::vector<unsigned char> bytes(datafile::random_offset);
    std::uint64_t state = seed;
    for (std::size_t k = 0; k < datafile::random_values; ++k) {
        const std::uint16_t value = reference_next_random(state);
        bytes.push_back(static_cast<unsigned char>(value & 0xFF));
        bytes.push_back(static_cast<unsigned char>(value >> 8));
    }
    return bytes;
}

// The ends of time_t: its largest second's low 16 bits are all ones, its smallest's all
// zeros, whether it has 32 or 64 bits.
constexpr std::time_t latest = std::numeric_limits<std::time_t>::max();
constexpr std::time_t earliest = std::numeric_limits<std::time_t>::min();

}  // namespace

TEST(check_test, finds_the_seed_of_any_random_section) {
    for (int seed : {0, 1, 2, 12345, 65534, 65535}) {
        const auto file = file_with_seed(static_cast<std::uint16_t>(seed));
        EXPECT_EQ(inspect::find_seed(file.data()), seed);
    }
    // One flipped bit in the middle: the first value still fits some seeds, the stream none.
    auto damaged = file_with_seed(777);
    damaged[datafile::random_offset + 2 * 20000] ^= 1;
    EXPECT_EQ(inspect::find_seed(damaged.data()), std::nullopt);
}

// A section that no seed gives whole names the seed that gives most of it, and the first value
// where they part; a section that no seed gives more than half of names none. Expected values
// from the generator's recurrence worked out apart from the program.
TEST(check_test, nearest_seed_locates_the_first_wrong_value) {
    const auto set_value = [](std::vector<unsigned char>& b, std::size_t k, unsigned value) {
        b[datafile::random_offset + 2 * k] = static_cast<unsigned char>(value & 0xFF);
        b[datafile::random_offset + 2 * k + 1] = static_cast<unsigned char>(value >> 8);
    };
    // Seed 47360 gives 17028 at value 0, 17481 at 256, 3876 at 1234, 11364 at 32767.
    const struct {
        const char* what;
        std::vector<std::pair<std::size_t, unsigned>> changes;  // value k becomes this
        inspect::near_seed expected;
    } cases[] = {
        {"one in the middle", {{1234, 3877}}, {47360, 32767, 1234, 3877, 3876}},
        {"the first", {{0, 17029}}, {47360, 32767, 0, 17029, 17028}},
        {"one at a sampled place", {{256, 0}}, {47360, 32767, 256, 0, 17481}},
        {"the last", {{32767, 0}}, {47360, 32767, 32767, 0, 11364}},
        {"two, the first named", {{32767, 0}, {1234, 3877}}, {47360, 32766, 1234, 3877, 3876}},
        // A flipped top bit makes a value no seed gives.
        {"one above 32767", {{1234, 3876 | 0x8000}}, {47360, 32767, 1234, 36644, 3876}},
        {"two above 32767", {{0, 0xFFFF}, {32767, 0x8000}}, {47360, 32766, 0, 65535, 17028}},
    };
    for (const auto& c : cases) {
        auto file = file_with_seed(47360);
        for (const auto& [k, value] : c.changes) set_value(file, k, value);
        ASSERT_EQ(inspect::find_seed(file.data()), std::nullopt) << c.what;
        // The whole check names the same seed, values above 32767 or not.
        const std::optional<inspect::near_seed> n =
            inspect::check(file.data(), file.size()).nearest;
        ASSERT_TRUE(n.has_value()) << c.what;
        EXPECT_EQ(n->seed, c.expected.seed) << c.what;
        EXPECT_EQ(n->matches, c.expected.matches) << c.what;
        EXPECT_EQ(n->first_differing, c.expected.first_differing) << c.what;
        EXPECT_EQ(n->found, c.expected.found) << c.what;
        EXPECT_EQ(n->expected, c.expected.expected) << c.what;
    }

    // Sections of seed 47360 with every stride-th value from first on shifted by one, up to
    // end: how many still agree with the seed, and where the first disagrees. More than half
    // of the values, 16385, still name the seed; exactly half do not: from the start, and
    // from the end, where the first half is whole, so the count runs to the last value and
    // meets exactly half. Seeds are sampled at every 256th value: a section damaged at every
    // 4096th still names its seed (32760 values agree), one damaged at every 256th none.
    const std::size_t all = datafile::random_values;
    const struct {
        const char* what;
        std::size_t first, end, stride;
        bool named;
        std::size_t matches, first_differing;
        std::optional<unsigned> expected;  // the seed's value there, where checked
        // clang-format off
    } shifted[] = {
        {"16383 from the start", 0,           16383, 1,    true,  16385, 0,     std::nullopt},
        {"16384 from the start", 0,           16384, 1,    false, 0,     0,     std::nullopt},
        {"16383 from the end",   all - 16383, all,   1,    true,  16385, 16385, std::nullopt},
        {"16384 from the end",   all - 16384, all,   1,    false, 0,     0,     std::nullopt},
        {"every 4096th",         0,           all,   4096, true,  32760, 0,     17028u},
        {"every 256th",          0,           all,   256,  false, 0,     0,     std::nullopt},
    };
    // clang-format on
    for (const auto& c : shifted) {
        auto file = file_with_seed(47360);
        for (std::size_t k = c.first; k < c.end; k += c.stride)
            set_value(file, k, (datafile::random_at(file.data(), k) + 1) & 0x7FFF);
        const std::optional<inspect::near_seed> n = inspect::nearest_seed(file.data());
        ASSERT_EQ(n.has_value(), c.named) << c.what;
        if (!n) continue;
        EXPECT_EQ(n->seed, 47360) << c.what;
        EXPECT_EQ(n->matches, c.matches) << c.what;
        EXPECT_EQ(n->first_differing, c.first_differing) << c.what;
        if (c.expected) {
            EXPECT_EQ(n->expected, *c.expected) << c.what;
        }
    }
    EXPECT_EQ(inspect::nearest_seed(std::vector<unsigned char>(datafile::file_size, 0).data()),
              std::nullopt);
}

TEST(check_test, generation_time_is_the_latest_second_with_the_seed) {
    struct {
        std::time_t modified;
        std::uint16_t seed;
        std::optional<std::time_t> expected;
    } const cases[] = {
        {1765000000, static_cast<std::uint16_t>(1765000000 % 65536), 1765000000},
        {1765000003, static_cast<std::uint16_t>(1765000000 % 65536), 1765000000},
        {1765000000, static_cast<std::uint16_t>(1765000001 % 65536), 1765000001 - 65536},
        {65536, 0, 65536},
        {65535, 0, 0},
        {100, 100, 100},
        // Early in a seed's cycle: the second lies in the cycle before, before 1970 here.
        {1000, 2000, 2000 - 65536},
        {1000, 1001, 1001 - 65536},
        {-1000, 0, -65536},
        {-65536, 65535, -65537},
        // The ends of time_t: nothing may overflow, and no second is earlier than earliest.
        {latest, 0xFFFF, latest},
        {latest, 0, latest - 0xFFFF},
        {earliest, 0, earliest},
        {earliest, 1, std::nullopt},
        {earliest + 0xFFFF, 1, earliest + 1},
        {earliest + 0xFFFF, 0xFFFF, earliest + 0xFFFF},
        {earliest + 0xFFFE, 0xFFFF, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inspect::likely_generation_time(c.modified, c.seed), c.expected)
            << "modified " << c.modified << ", seed " << c.seed;
}

// Whatever the file's time, the second told is never after it, is less than one cycle
// before it, and has the seed's low 16 bits.
TEST(check_test, generation_time_is_never_after_the_file) {
    // clang-format off
    const std::time_t times[] = {0, 1, 1000, 65535, 65536, -1, -1000, -65536, -65537, 1765000000,
                                 latest, latest - 1000, earliest + 65536, earliest + 70000};
    // clang-format on
    for (const std::time_t modified : times)
        for (const int s : {0, 1, 999, 1000, 1001, 32768, 65535}) {
            const auto seed = static_cast<std::uint16_t>(s);
            const std::optional<std::time_t> likely =
                inspect::likely_generation_time(modified, seed);
            ASSERT_TRUE(likely.has_value()) << "modified " << modified << ", seed " << seed;
            EXPECT_LE(*likely, modified) << "modified " << modified << ", seed " << seed;
            EXPECT_LT(modified - *likely, 65536) << "modified " << modified << ", seed " << seed;
            EXPECT_EQ(static_cast<std::uint64_t>(*likely) & 0xFFFF, seed)
                << "modified " << modified << ", seed " << seed;
        }
}

TEST(check_test, buffers_of_the_wrong_size_are_not_looked_into) {
    const std::vector<unsigned char> zeros(datafile::file_size + 1, 0);
    for (std::size_t size :
         {std::size_t{0}, std::size_t{1}, datafile::file_size - 1, datafile::file_size + 1}) {
        const inspect::findings found = inspect::check(zeros.data(), size);
        EXPECT_FALSE(found.size_ok) << size;
        EXPECT_FALSE(inspect::is_valid(found)) << size;
    }
}
