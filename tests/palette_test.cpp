// The colour palette: sample entries, the six-bit range, and the safety of truncation.
#include "tables/palette.h"

#include <gtest/gtest.h>

#include "datafile/layout.h"
#include "margin.h"

using tables::palette;

TEST(palette_test, sample_entries) {
    struct {
        std::uint32_t i;
        int red, green, blue;
    } const cases[] = {
        {0, 31, 31, 31}, {1, 31, 31, 31}, {2, 31, 31, 31},   {3, 31, 31, 31},
        {4, 32, 31, 32}, {5, 33, 31, 32}, {100, 19, 22, 25}, {1023, 11, 16, 28},
    };
    for (const auto& c : cases) {
        const tables::palette_entry e = palette(c.i);
        EXPECT_EQ(e.red, c.red) << "entry " << c.i;
        EXPECT_EQ(e.green, c.green) << "entry " << c.i;
        EXPECT_EQ(e.blue, c.blue) << "entry " << c.i;
    }
}

TEST(palette_test, components_span_the_six_bit_scale_up_to_62) {
    int lowest = 255, highest = 0;
    for (int i = 0; i < static_cast<int>(datafile::palette_entries); ++i) {
        const tables::palette_entry e = palette(static_cast<std::uint32_t>(i));
        for (int component : {e.red, e.green, e.blue}) {
            ASSERT_LE(component, 62) << "entry " << i;
            lowest = std::min(lowest, component);
            highest = std::max(highest, component);
        }
    }
    EXPECT_LE(lowest, 2);
    EXPECT_GE(highest, 60);
}

// Apart from entry 0, whose sines are exactly 0, no component comes near enough to a whole
// number for another compiler, CPU or libm to truncate it differently.
TEST(palette_test, no_truncation_is_close_to_a_whole_number) {
    for (int i = 1; i < static_cast<int>(datafile::palette_entries); ++i) {
        const tables::palette_reals v = tables::palette_values(static_cast<std::uint32_t>(i));
        const tables::real values[] = {v.red, v.green, v.blue};
        const char* names[] = {"red", "green", "blue"};
        for (int k = 0; k < 3; ++k)
            ASSERT_GE(distance_to_whole(values[k]), safe_margin)
                << names[k] << " of entry " << i << " is " << static_cast<double>(values[k]);
    }
}
