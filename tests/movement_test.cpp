// The movement table: sample steps, the bounds of the paths, and the safety of truncation.
#include "tables/movement.h"

#include <gtest/gtest.h>

#include "datafile/layout.h"
#include "margin.h"

using tables::movement;

TEST(movement_test, sample_steps) {
    struct {
        std::uint32_t count;
        std::int16_t lead, offset;
    } const cases[] = {
        {0, 16119, 15621},
        {1, 17078, 14344},
        // The difference before truncation is about -13.35: toward zero gives -13, not -14.
        {15, 28592, -13},
    };
    for (const auto& c : cases) {
        const tables::movement_record r = movement(c.count);
        EXPECT_EQ(r.lead, c.lead) << "count " << c.count;
        EXPECT_EQ(r.offset, c.offset) << "count " << c.count;
    }
    EXPECT_NEAR(static_cast<double>(tables::movement_values(15).offset), -13.35, 0.01);
}

TEST(movement_test, step_zero_has_whole_rows_and_columns) {
    const tables::movement_reals v = tables::movement_values(0);
    EXPECT_EQ(v.r1, 50);
    EXPECT_EQ(v.lead, 50 * 320 + 119);
    EXPECT_EQ(v.r2, 99);
    EXPECT_EQ(v.offset, 99 * 320 + 60 - v.lead);
}

// Both points stay on the grid, rows 1..99 and columns 1..119, as offsets row * 320 + column.
TEST(movement_test, both_points_stay_on_the_grid) {
    int negative_offsets = 0;
    for (std::uint32_t count = 0; count < datafile::movement_records; ++count) {
        const tables::movement_record r = movement(count);
        const int second = r.lead + r.offset;
        ASSERT_GE(r.lead, 321) << "count " << count;
        ASSERT_LE(r.lead, 31799) << "count " << count;
        ASSERT_GE(r.offset, -31478) << "count " << count;
        ASSERT_LE(r.offset, 31478) << "count " << count;
        for (int point : {static_cast<int>(r.lead), second}) {
            ASSERT_GE(point / tables::grid_width, 1) << "count " << count;
            ASSERT_LE(point / tables::grid_width, 99) << "count " << count;
            ASSERT_GE(point % tables::grid_width, 1) << "count " << count;
            ASSERT_LE(point % tables::grid_width, 119) << "count " << count;
        }
        if (r.offset < 0) ++negative_offsets;
    }
    EXPECT_GT(negative_offsets, 1000);
}

// Apart from step 0, whose waves are exactly 0 and 1, no value comes near enough to a
// whole number for another compiler, CPU or libm to truncate it differently.
TEST(movement_test, no_truncation_is_close_to_a_whole_number) {
    for (std::uint32_t count = 1; count < datafile::movement_records; ++count) {
        const tables::movement_reals v = tables::movement_values(count);
        const tables::real values[] = {v.r1, v.lead, v.r2, v.offset};
        const char* names[] = {"r1", "lead", "r2", "offset"};
        for (int k = 0; k < 4; ++k)
            ASSERT_GE(distance_to_whole(values[k]), safe_margin)
                << names[k] << " of count " << count << " is " << static_cast<double>(values[k]);
    }
}
