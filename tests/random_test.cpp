// The random block's generator and its seed from the clock.
#include "tables/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> first_values(std::uint32_t seed, int n) {
    std::uint32_t state = seed;
    std::vector<int> values;
    for (int k = 0; k < n; ++k) values.push_back(tables::next_random(state));
    return values;
}

}  // namespace

TEST(random_test, known_sequences_from_seeds_zero_and_one) {
    EXPECT_EQ(first_values(0, 6), (std::vector<int>{0, 346, 130, 10982, 1090, 11656}));
    // Seed 0 reaches state 1 with its first draw, so seed 1 runs one value ahead.
    EXPECT_EQ(first_values(1, 5), (std::vector<int>{346, 130, 10982, 1090, 11656}));
}

TEST(random_test, state_wraps_modulo_two_to_the_32) {
    std::uint32_t state = 0xFFFFFFFFu;
    // 0xFFFFFFFF * 22695477 + 1 = -22695477 + 1 modulo 2^32 = 0xFEA5B1CC.
    EXPECT_EQ(tables::next_random(state), 0x7EA5);
    EXPECT_EQ(state, 0xFEA5B1CCu);
}

TEST(random_test, seed_is_the_clock_modulo_65536) {
    struct {
        std::int64_t seconds;
        std::uint16_t seed;
    } const cases[] = {
        {0, 0}, {1, 1}, {65535, 65535}, {65536, 0}, {65537, 1}, {1765000000, 1765000000 % 65536},
    };
    for (const auto& c : cases) EXPECT_EQ(tables::clock_seed(c.seconds), c.seed) << c.seconds;
}
