// The progress bars: ten marks per phase, at the counter values the bars promise.
#include "app/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/layout.h"

namespace {

std::vector<std::uint32_t> marks(const app::progress_bar& bar, std::size_t items) {
    std::vector<std::uint32_t> at;
    for (std::uint32_t counter = 0; counter < items; ++counter)
        if (app::mark_due(bar, counter)) at.push_back(counter);
    return at;
}

}  // namespace

TEST(progress_test, each_phase_prints_ten_marks_spread_over_its_items) {
    struct {
        const char* phase;
        const app::progress_bar& bar;
        std::size_t items;
        std::uint32_t first, last;
    } const cases[] = {
        {"movement", app::movement_bar, datafile::movement_records, 999, 9999},
        {"palette", app::palette_bar, datafile::palette_entries, 101, 1019},
        {"random", app::random_bar, datafile::random_values, 3275, 32759},
    };
    for (const auto& c : cases) {
        const auto at = marks(c.bar, c.items);
        ASSERT_EQ(at.size(), 10u) << c.phase;
        EXPECT_EQ(at.front(), c.first) << c.phase;
        EXPECT_EQ(at.back(), c.last) << c.phase;
        EXPECT_GE(at.back(), c.items - c.items / 10) << c.phase << ": last mark in the last tenth";
    }
}

// The bar is ten '=' drawn at the end of the header, with the cursor stepped back to its
// start; expanded with tab stops every eight columns, every bar starts at column 40.
TEST(progress_test, every_bar_starts_at_column_forty) {
    for (const app::progress_bar* bar : {&app::movement_bar, &app::palette_bar, &app::random_bar}) {
        const std::string header = bar->header;
        ASSERT_EQ(header.substr(0, 2), "\n\t");
        ASSERT_EQ(header.substr(header.size() - 20), "==========\b\b\b\b\b\b\b\b\b\b");
        int column = 0;
        for (char ch : header.substr(1, header.size() - 21))
            column = ch == '\t' ? (column / 8 + 1) * 8 : column + 1;
        EXPECT_EQ(column, 40) << header;
    }
}
