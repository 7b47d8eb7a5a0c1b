// The text exports of a buffer: their first lines, their line ends, and the palette's scale.
#include "inspect/text_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "datafile/layout.h"
#include "datafile/writer.h"
#include "files.h"
#include "tables/palette.h"

namespace {

// Writes data's export by write to path, closes it, and reads it back as text.
void export_to(inspect::export_writer write, const std::vector<unsigned char>& data,
               const std::filesystem::path& path, std::string& text) {
    std::FILE* out = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(out, nullptr);
    const bool written = write(data.data(), out);
    ASSERT_TRUE(datafile::close_written(out) && written);
    const std::vector<unsigned char> bytes = file_bytes(path);
    text.assign(bytes.begin(), bytes.end());
}

}  // namespace

TEST(text_export_test, six_bit_components_scale_to_the_full_eight_bits) {
    // Above 63, in a damaged file, a component stays at the top instead of wrapping round.
    const int cases[][2] = {{0, 0},    {1, 4},    {16, 65},  {31, 125},  {32, 130},
                            {62, 251}, {63, 255}, {64, 255}, {100, 255}, {255, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(tables::eight_bit(static_cast<std::uint8_t>(c[0])), c[1]) << c[0];
}

// The inspector writes its exports in binary mode, so they are the same bytes everywhere:
// every line ends in a line feed alone, with no carriage return from the writers.
TEST(text_export_test, text_exports_end_each_line_with_a_line_feed_alone) {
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
        std::string text;
        ASSERT_NO_FATAL_FAILURE(export_to(c.write, data, dir.path() / c.name, text)) << c.name;
        ASSERT_FALSE(text.empty()) << c.name;
        EXPECT_EQ(text.substr(0, c.start.size()), c.start) << c.name;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 0) << c.name;
        EXPECT_EQ(text.back(), '\n') << c.name;
    }
}

// Where each section ends and how its items are found, in each text export of a file of
// zeros: every section's last line keeps its trailing comma, as every other line has, and
// the comments give each item's stride in the file (4, 3 and 2 bytes) or the array.
TEST(text_export_test, sections_end_as_they_go_on_and_comments_give_the_strides) {
    const std::vector<unsigned char> data(datafile::file_size, 0);
    const temp_folder dir;
    const struct {
        const char* name;
        inspect::export_writer write;
        std::vector<std::string> parts;
        // clang-format off
    } cases[] = {
        {"out.h", inspect::write_c_header,
         {"\n    {0, 0},\n};\n\n/* { red, green, blue }", "\n    {0, 0, 0},\n};\n\nstatic",
          // 32768 values, 12 a line: the last line holds 8.
          "\n    0, 0, 0, 0, 0, 0, 0, 0,\n};\n\n#endif"}},
        {"out.inc", inspect::write_asm,
         {"\n; movement: 10000 records, record k at yuxsplasm_movement + 4 * k\n",
          "\n; palette: 1024 entries, entry k at yuxsplasm_palette + 3 * k\n",
          "\n; random: 32768 values, value k at yuxsplasm_random + 2 * k\n"}},
        {"out.mjs", inspect::write_js,
         {"\n// movement: 10000 records, record k at movement[2 * k]\n",
          "\n// palette: 1024 entries, entry k at palette[3 * k]\n",
          "\n// random: 32768 values, value k at random[k]\n", "0,0,0,0,\n]);\n"}},
    };
    // clang-format on
    for (const auto& c : cases) {
        std::string text;
        ASSERT_NO_FATAL_FAILURE(export_to(c.write, data, dir.path() / c.name, text)) << c.name;
        for (const std::string& part : c.parts)
            EXPECT_NE(text.find(part), std::string::npos) << c.name << ": no\n" << part;
    }
}
