// The inspector's checks on a buffer: seed recovery, generation time, colour scaling, and
// its text exports.
#include "inspect/check.h"
#include "inspect/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "datafile/layout.h"
#include "datafile/writer.h"
#include "files.h"
#include "inspect/text_export.h"
#include "tables/random.h"

namespace {

// A whole file's bytes whose random section is the stream of seed; the rest stays zero.
std::vector<unsigned char> file_with_seed(std::uint16_t seed) {
    std::vector<unsigned char> bytes(datafile::random_offset);
    std::uint32_t state = seed;
    for (std::size_t k = 0; k < datafile::random_values; ++k) {
        const std::uint16_t value = tables::next_random(state);
        bytes.push_back(static_cast<unsigned char>(value & 0xFF));
        bytes.push_back(static_cast<unsigned char>(value >> 8));
    }
    return bytes;
}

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

TEST(check_test, generation_time_is_the_latest_second_with_the_seed) {
    struct {
        std::time_t modified;
        std::uint16_t seed;
        std::time_t expected;
    } const cases[] = {
        {1765000000, static_cast<std::uint16_t>(1765000000 % 65536), 1765000000},
        {1765000003, static_cast<std::uint16_t>(1765000000 % 65536), 1765000000},
        {1765000000, static_cast<std::uint16_t>(1765000001 % 65536), 1765000001 - 65536},
        {65536, 0, 65536},
        {65535, 0, 0},
        {100, 100, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inspect::likely_generation_time(c.modified, c.seed), c.expected)
            << "modified " << c.modified << ", seed " << c.seed;
}

// The command that writes the random block again names the likely second of generation, or
// the seed itself when the file's time is unknown; these files' tables are zeros, not the
// generator's, so only the random block is the same.
TEST(check_test, report_names_a_second_that_writes_the_random_block_again) {
    const struct {
        std::optional<std::time_t> modified;
        std::uint16_t seed;
        const char* line;
    } cases[] = {
        {1765000003, static_cast<std::uint16_t>(1765000000 % 65536),
         "to write its random block again: SOURCE_DATE_EPOCH=1765000000 yuxplasm\n"},
        {100, 200, "to write its random block again: SOURCE_DATE_EPOCH=-65336 yuxplasm\n"},
        {std::nullopt, 4660,
         "to write its random block again: SOURCE_DATE_EPOCH=4660 yuxplasm (the seed itself, as "
         "the file's time is unknown; any second with the same low 16 bits writes the same "
         "random block)\n"},
    };
    for (const auto& c : cases) {
        const auto file = file_with_seed(c.seed);
        const std::string text =
            inspect::report("f", file.size(), inspect::check(file.data(), file.size()), c.modified);
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
    }
}

TEST(check_test, six_bit_components_scale_to_the_full_eight_bits) {
    const int cases[][2] = {{0, 0}, {1, 4}, {16, 65}, {31, 125}, {32, 130}, {62, 251}, {63, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(inspect::eight_bit(static_cast<std::uint8_t>(c[0])), c[1]) << c[0];
}

TEST(check_test, buffers_of_the_wrong_size_are_not_looked_into) {
    const std::vector<unsigned char> zeros(datafile::file_size + 1, 0);
    for (std::size_t size :
         {std::size_t{0}, std::size_t{1}, datafile::file_size - 1, datafile::file_size + 1}) {
        const inspect::findings found = inspect::check(zeros.data(), size);
        EXPECT_FALSE(found.size_ok) << size;
        EXPECT_FALSE(inspect::is_valid(found)) << size;
        EXPECT_NE(
            inspect::report("f", size, found, std::nullopt).find(std::to_string(size) + " bytes"),
            std::string::npos);
    }
}

// The inspector writes its exports in binary mode, so they are the same bytes everywhere:
// every line ends in a line feed alone, with no carriage return from the writers.
TEST(check_test, text_exports_end_each_line_with_a_line_feed_alone) {
    std::vector<unsigned char> data(datafile::file_size, 0);
    data[datafile::palette_offset] = 62;
    data[datafile::palette_offset + 2] = 31;
    const temp_folder dir;
    const struct {
        const char* name;
        inspect::export_writer write;
        std::string start;
    } cases[] = {
        {"out.gpl", inspect::write_gpl,
         "GIMP Palette\nName: YUXSPLASM\nColumns: 32\n#\n"
         "251   0 125\tentry 0\n"
         "  0   0   0\tentry 1\n"},
        {"out.h", inspect::write_c_header,
         "/* The tables of a YUXSPLASM.DAT file, for compiling in instead of loading.\n"},
        {"out.inc", inspect::write_asm,
         "; The 108608 bytes of a YUXSPLASM.DAT file as assembler data, in its order.\n"},
        {"out.mjs", inspect::write_js,
         "// The tables of a YUXSPLASM.DAT file as typed arrays, in the file's order.\n"},
    };
    for (const auto& c : cases) {
        const std::filesystem::path path = dir.path() / c.name;
        std::FILE* out = std::fopen(path.string().c_str(), "wb");
        ASSERT_NE(out, nullptr) << c.name;
        const bool written = c.write(data.data(), out);
        ASSERT_TRUE(datafile::close_written(out) && written) << c.name;
        const std::vector<unsigned char> bytes = file_bytes(path);
        const std::string text(bytes.begin(), bytes.end());
        ASSERT_FALSE(text.empty()) << c.name;
        EXPECT_EQ(text.substr(0, c.start.size()), c.start) << c.name;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 0) << c.name;
        EXPECT_EQ(text.back(), '\n') << c.name;
    }
}
