// Every export read back into the file's values: the picture and the GIMP palette here, the
// C header by the C and C++ compilers, the assembler include here and by NASM, the JavaScript
// module by Node. Where the compilers, NASM or Node cannot run (on Windows under Wine), the
// tests that need them skip and say so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/layout.h"
#include "datafile/reader.h"
#include "inspect/exports.h"
#include "inspector.h"
#include "png_reader.h"

namespace fs = std::filesystem;

namespace {

// Empty when configuring found none, or for Windows, whose tests run under Wine, where the
// build machine's programs do not run.
const std::string c_compiler = YUXPLASM_C_COMPILER;
const std::string cxx_compiler = YUXPLASM_CXX_COMPILER;
const std::string nasm = YUXPLASM_NASM;
const std::string node = YUXPLASM_NODE;

// Empty when the generator failed, so that each test fails on its own first check.
std::vector<unsigned char> generated_bytes() {
    const generated_file& g = generator_output();
    return g.run.status == 0 ? g.bytes : std::vector<unsigned char>{};
}

// Puts two bytes, low byte first, at byte at.
void set_bytes(std::vector<unsigned char>& file, std::size_t at, unsigned char low,
               unsigned char high) {
    file[at] = low;
    file[at + 1] = high;
}

// A generated file damaged with the extreme value of every field, in the first and last
// item of each section and across the exports' line breaks (16 values a line).
std::vector<unsigned char> extreme_file() {
    std::vector<unsigned char> file = generated_bytes();
    if (file.size() != datafile::file_size) return file;
    // Movement: lead -32768, offset 32767 in records 0 and 8; the reverse in records 7 and 9999.
    for (std::size_t record : {0, 8}) {
        set_bytes(file, 4 * record, 0x00, 0x80);
        set_bytes(file, 4 * record + 2, 0xFF, 0x7F);
    }
    for (std::size_t record : {7, 9999}) {
        set_bytes(file, 4 * record, 0xFF, 0x7F);
        set_bytes(file, 4 * record + 2, 0x00, 0x80);
    }
    // Palette: 63 in all three components of entries 0, 5 (bytes 15 to 17) and 1023.
    for (std::size_t entry : {0, 5, 1023})
        for (std::size_t c = 0; c < 3; ++c) file[40000 + 3 * entry + c] = 63;
    // Entry 6 holds components past the six-bit scale, which the text exports keep as they are.
    file[40000 + 18] = 64;
    file[40000 + 19] = 100;
    file[40000 + 20] = 255;
    // Random: 32768 in values 0 and 16, 65535 in values 15 and 32767.
    for (std::size_t k : {0, 16}) set_bytes(file, 43072 + 2 * k, 0x00, 0x80);
    for (std::size_t k : {15, 32767}) set_bytes(file, 43072 + 2 * k, 0xFF, 0xFF);
    return file;
}

struct data_file {
    const char* name;
    std::vector<unsigned char> bytes;
    int status;  // the inspector's: 0 valid, 1 damaged
};

std::vector<data_file> data_files() {
    return {{"generated", generated_bytes(), 0}, {"extremes", extreme_file(), 1}};
}

// Writes a data file into dir and exports it there as out.inc and out.mjs.
void export_both(const data_file& f, const fs::path& dir) {
    write_bytes(dir / "plasma.dat", f.bytes);
    const outcome r = run_inspector(dir, {"--asm", "out.inc", "--js=out.mjs", "plasma.dat"});
    ASSERT_EQ(r.status, f.status) << f.name << ": " << r.out << r.err;
    ASSERT_EQ(r.err, "") << f.name;
}

// Exports each data file as out.inc and out.mjs in a fresh folder, then checks them there.
void for_each_export(const std::function<void(const data_file&, const fs::path&)>& check) {
    for (const data_file& f : data_files()) {
        ASSERT_EQ(f.bytes.size(), datafile::file_size) << "the generator did not make a file";
        temp_folder dir;
        export_both(f, dir.path());
        check(f, dir.path());
    }
}

// What the include's text says of one block: its label, directive, and values in order.
struct asm_block {
    std::string label, directive;
    std::vector<long> values;
};

// Reads the include line by line. Every line must be a comment, blank, or at most 16
// decimal values after db or dw, labelled only on the first line of a block; the first line
// that is not ends the reading with a failure naming it.
std::vector<asm_block> read_include(const std::string& text) {
    static const std::regex data_line(R"(([A-Za-z_]*) +(db|dw) (-?[0-9]+(,-?[0-9]+)*))");
    std::vector<asm_block> blocks;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.empty() || line[0] == ';') continue;
        std::smatch m;
        const bool plain = std::regex_match(line, m, data_line);
        if (plain && !m[1].str().empty()) blocks.push_back({m[1], m[2], {}});
        if (!plain || blocks.empty() || m[2] != blocks.back().directive) {
            ADD_FAILURE() << "line " << number
                          << " is not plain data of a labelled block: " << line;
            return blocks;
        }
        std::istringstream values(m[3]);
        std::size_t on_line = 0;
        for (std::string value; std::getline(values, value, ','); ++on_line)
            blocks.back().values.push_back(std::stol(value));
        if (on_line > 16) {
            ADD_FAILURE() << "line " << number << " holds " << on_line << " values: " << line;
            return blocks;
        }
    }
    return blocks;
}

// Passes when got holds exactly want; otherwise names the sizes and the first difference.
testing::AssertionResult same_bytes(const std::vector<unsigned char>& got,
                                    const std::vector<unsigned char>& want) {
    const auto diff = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    if (diff.first == got.end() && diff.second == want.end()) return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << got.size() << " bytes where " << want.size() << " were wanted";
    if (diff.first != got.end() && diff.second != want.end())
        failure << "; first difference at byte " << (diff.first - got.begin()) << ": "
                << int{*diff.first} << " instead of " << int{*diff.second};
    return failure;
}

// Little-endian 32-bit words, as NASM's dd writes them.
std::vector<unsigned char> dwords(std::initializer_list<unsigned> values) {
    std::vector<unsigned char> bytes;
    for (unsigned v : values)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<unsigned char>((v >> shift) & 0xFFu));
    return bytes;
}

// The chunk that ends every PNG: its length 0, its type, and its CRC.
const std::vector<unsigned char> png_end = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

// Reads a whole PNG as RGB, which must end with its end chunk.
bool read_png(const fs::path& path, png_picture& pic) {
    const std::vector<unsigned char> bytes = file_bytes(path);
    if (bytes.size() < png_end.size() ||
        !std::equal(png_end.begin(), png_end.end(), bytes.end() - 12)) {
        ADD_FAILURE() << path << " does not end with the IEND chunk";
        return false;
    }
    std::string why;
    if (decode_png(bytes, 3, pic, why)) return true;
    ADD_FAILURE() << path << ": " << why;
    return false;
}

std::vector<int> rgb_of(const std::uint8_t* p) { return {p[0], p[1], p[2]}; }

// A six-bit component on the eight-bit scale as the manual page gives it, (v<<2)|(v>>4),
// in plain arithmetic here rather than the exporter's own function; 255 past 63.
int eight_bit_of(int v) { return v > 63 ? 255 : v * 4 + v / 16; }

// An entry of the file's palette on the eight-bit scale.
std::vector<int> eight_bit_entry(const std::vector<unsigned char>& file, std::size_t k) {
    const tables::palette_entry e = datafile::palette_at(file.data(), k);
    return {eight_bit_of(e.red), eight_bit_of(e.green), eight_bit_of(e.blue)};
}

// The picture at the coordinates the manual page gives, the first and last row and column of
// every area and the black just outside them: palette strip x 0..1023, y 0..31; paths
// x 0..639, y 40..239, two pixels a cell; random block x 656..911, y 40..167; black elsewhere.
void expect_documented_layout(const png_picture& pic, const std::vector<unsigned char>& file) {
    ASSERT_EQ(pic.width, 1024);
    ASSERT_EQ(pic.height, 248);
    const std::vector<int> black = {0, 0, 0};
    for (int x : {0, 1, 4, 100, 511, 1022, 1023})
        for (int y : {0, 31}) {
            EXPECT_EQ(rgb_of(pic.at(x, y)), eight_bit_entry(file, static_cast<std::size_t>(x)))
                << "palette strip at (" << x << ", " << y << ")";
        }

    // Row 0, column 0 and columns 120 onwards of the grid are never visited: dark grey.
    for (const auto& xy :
         {std::pair{0, 40}, {639, 40}, {0, 239}, {639, 239}, {1, 41}, {600, 140}}) {
        const auto rgb = rgb_of(pic.at(xy.first, xy.second));
        EXPECT_TRUE(rgb[0] == rgb[1] && rgb[1] == rgb[2] && rgb[0] > 0 && rgb[0] < 64)
            << "paths at (" << xy.first << ", " << xy.second << ") are not dark grey";
    }
    // Record 0: the leading point is at row 50, column 119 (x 238..239, y 140..141), the
    // second at row 99, column 60 (x 120..121, y 238..239, the paths' last two rows).
    const std::vector<int> orange = {255, 96, 32}, blue = {32, 160, 255}, white = {255, 255, 255};
    for (int x : {238, 239})
        for (int y : {140, 141}) {
            const auto rgb = rgb_of(pic.at(x, y));
            EXPECT_TRUE(rgb == orange || rgb == white)
                << "leading point at (" << x << ", " << y << ")";
        }
    for (int x : {120, 121})
        for (int y : {238, 239}) {
            const auto rgb = rgb_of(pic.at(x, y));
            EXPECT_TRUE(rgb == blue || rgb == white)
                << "second point at (" << x << ", " << y << ")";
        }

    const struct {
        int x, y, k;
    } values[] = {{656, 40, 0},   {657, 40, 1},      {911, 40, 255},
                  {656, 41, 256}, {656, 167, 32512}, {911, 167, 32767}};
    for (const auto& v : values) {
        const int grey = datafile::random_at(file.data(), static_cast<std::size_t>(v.k)) >> 7;
        EXPECT_EQ(rgb_of(pic.at(v.x, v.y)), (std::vector<int>{grey, grey, grey}))
            << "random value " << v.k << " at (" << v.x << ", " << v.y << ")";
    }

    const std::pair<int, int> blacks[] = {
        {0, 32},    {1023, 32}, {0, 39},    {1023, 39},   // between strip and paths
        {640, 40},  {655, 40},  {640, 239}, {655, 239},   // between paths and random block
        {656, 39},  {911, 39},                            // above the random block
        {912, 40},  {1023, 40}, {912, 167}, {1023, 167},  // right of the random block
        {656, 168}, {911, 168}, {656, 247}, {911, 247},   // below the random block
        {0, 240},   {639, 240}, {0, 247},   {639, 247},   // below the paths
        {1023, 247}};
    for (const auto& xy : blacks)
        EXPECT_EQ(rgb_of(pic.at(xy.first, xy.second)), black)
            << "(" << xy.first << ", " << xy.second << ") is not black";
}

}  // namespace

TEST(export_roundtrip_test, picture_and_gimp_palette_hold_the_values_of_the_file) {
    const generated_file& g = generator_output();
    temp_folder dir;
    write_bytes(dir.path() / "plasma.dat", g.bytes);
    const outcome r =
        run_inspector(dir.path(), {"--png", "out.png", "--gpl=out.gpl", "plasma.dat"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    png_picture pic;
    ASSERT_TRUE(read_png(dir.path() / "out.png", pic));
    expect_documented_layout(pic, g.bytes);

    // A damaged file's points off the grid, one cell before it and one past it, are left
    // out: the picture keeps its layout, the black below the paths included.
    std::vector<unsigned char> off_grid = g.bytes;
    set_bytes(off_grid, 4 * 5000, 0x00, 0x7D);      // lead 32000: row 100, column 0
    set_bytes(off_grid, 4 * 5000 + 2, 0x00, 0x00);  // offset 0
    set_bytes(off_grid, 4 * 5001, 0xFF, 0xFF);      // lead -1
    set_bytes(off_grid, 4 * 5001 + 2, 0x00, 0x00);
    write_bytes(dir.path() / "off_grid.dat", off_grid);
    const outcome damaged = run_inspector(dir.path(), {"--png", "off_grid.png", "off_grid.dat"});
    ASSERT_EQ(damaged.status, 1) << damaged.out << damaged.err;
    EXPECT_EQ(damaged.err, "");
    png_picture off_grid_pic;
    ASSERT_TRUE(read_png(dir.path() / "off_grid.png", off_grid_pic));
    expect_documented_layout(off_grid_pic, off_grid);

    // Components above 63 show at the top of the scale, 255, in the picture and the GIMP
    // palette; entry 7 keeps its values.
    std::vector<unsigned char> bright = g.bytes;
    bright[40000 + 3 * 6] = 64;
    bright[40000 + 3 * 6 + 1] = 100;
    bright[40000 + 3 * 6 + 2] = 255;
    write_bytes(dir.path() / "bright.dat", bright);
    const outcome shown =
        run_inspector(dir.path(), {"--png", "bright.png", "--gpl", "bright.gpl", "bright.dat"});
    ASSERT_EQ(shown.status, 1) << shown.out << shown.err;
    png_picture bright_pic;
    ASSERT_TRUE(read_png(dir.path() / "bright.png", bright_pic));
    EXPECT_EQ(rgb_of(bright_pic.at(6, 0)), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(rgb_of(bright_pic.at(7, 31)), eight_bit_entry(bright, 7));
    EXPECT_TRUE(contains(text_of(dir.path() / "bright.gpl"), "\n255 255 255\tentry 6\n"))
        << text_of(dir.path() / "bright.gpl");

    // The GIMP palette, line by line.
    std::ifstream gpl(dir.path() / "out.gpl");
    std::string line;
    std::getline(gpl, line);
    EXPECT_EQ(line, "GIMP Palette");
    std::getline(gpl, line);
    EXPECT_EQ(line.rfind("Name: ", 0), 0u) << line;
    std::getline(gpl, line);
    EXPECT_EQ(line.rfind("Columns: ", 0), 0u) << line;
    int entries = 0;
    while (std::getline(gpl, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int red = -1, green = -1, blue = -1;
        fields >> red >> green >> blue;
        ASSERT_LT(entries, 1024);
        EXPECT_EQ((std::vector<int>{red, green, blue}),
                  eight_bit_entry(g.bytes, static_cast<std::size_t>(entries)))
            << "entry " << entries << ": " << line;
        ++entries;
    }
    EXPECT_EQ(entries, 1024);
}

// A cell that both points visit is white whichever comes first; one the leading point alone
// visits is orange, the second point's alone blue. Row 0 of the grid, two pixels a cell from
// (0, 40), in a file whose records are set by hand.
TEST(export_roundtrip_test, picture_paints_a_cell_both_points_visit_white) {
    std::vector<unsigned char> file = generated_bytes();
    ASSERT_EQ(file.size(), datafile::file_size) << "the generator did not make a file";
    const auto record = [&file](std::size_t k, int lead, int offset) {
        set_bytes(file, 4 * k, static_cast<unsigned char>(lead), 0);
        set_bytes(file, 4 * k + 2, static_cast<unsigned char>(offset), 0);
    };
    for (std::size_t k = 0; k < datafile::movement_records; ++k) record(k, 5, 10);
    record(0, 40, 5);       // the leading point at 40 first, the second at 45
    record(1, 35, 5);       // the second point at 40 after it
    record(9999, 15, 100);  // the leading point at 15, after every second point there
    temp_folder dir;
    write_bytes(dir.path() / "plasma.dat", file);
    const outcome r = run_inspector(dir.path(), {"--png", "out.png", "plasma.dat"});
    ASSERT_EQ(r.status, 1) << r.out << r.err;
    png_picture pic;
    ASSERT_TRUE(read_png(dir.path() / "out.png", pic));
    const std::vector<int> orange = {255, 96, 32}, blue = {32, 160, 255}, white = {255, 255, 255};
    const struct {
        int cell;
        std::vector<int> rgb;
    } cells[] = {{5, orange}, {35, orange}, {45, blue}, {115, blue}, {15, white}, {40, white}};
    for (const auto& c : cells)
        for (int dx : {0, 1})
            for (int dy : {0, 1})
                EXPECT_EQ(rgb_of(pic.at(2 * c.cell + dx, 40 + dy)), c.rgb) << "cell " << c.cell;
}

namespace {
void compile_and_dump(const fs::path& dir, const std::vector<unsigned char>& expected);
}  // namespace

// The C header of a generated file and of one with every field's extreme values, compiled as
// C and as C++ into a program that writes the tables back out in the file's own layout: the
// result must be the file, byte for byte.
TEST(export_roundtrip_test, c_header_compiles_into_a_program_that_writes_the_file_back) {
    if (c_compiler.empty()) GTEST_SKIP() << "no C compiler that builds programs for this platform";
    for (const data_file& f : data_files()) {
        SCOPED_TRACE(f.name);
        ASSERT_EQ(f.bytes.size(), datafile::file_size) << "the generator did not make a file";
        temp_folder dir;
        write_bytes(dir.path() / "plasma.dat", f.bytes);
        const outcome r = run_inspector(dir.path(), {"--c-header", "out.h", "plasma.dat"});
        ASSERT_EQ(r.status, f.status) << r.out << r.err;
        compile_and_dump(dir.path(), f.bytes);
    }
}

namespace {

// Compiles a program that includes dir's out.h as C and as C++ and writes its tables back;
// what it writes must be expected, byte for byte.
void compile_and_dump(const fs::path& dir, const std::vector<unsigned char>& expected) {
    std::ofstream(dir / "dump.c") << R"(#include <stdio.h>
#include "out.h"
#include "out.h" /* again: its guard keeps the second copy out */
/* The arrays' shapes, not only their values: 10000 x 2 words, 1024 x 3 bytes, 32768 words. */
typedef char movement_shape[sizeof yuxsplasm_movement == 10000 * 2 * sizeof(int16_t) &&
                            sizeof yuxsplasm_movement[0] == 2 * sizeof(int16_t) ? 1 : -1];
typedef char palette_shape[sizeof yuxsplasm_palette == 1024 * 3 &&
                           sizeof yuxsplasm_palette[0] == 3 ? 1 : -1];
typedef char random_shape[sizeof yuxsplasm_random == 32768 * sizeof(uint16_t) ? 1 : -1];
static void word(FILE* f, unsigned v) { putc((int)(v & 0xFF), f); putc((int)((v >> 8) & 0xFF), f); }
int main(void) {
    int k;
    FILE* f = fopen("dumped.dat", "wb");
    if (!f) return 1;
    for (k = 0; k < yuxsplasm_movement_len; ++k) {
        word(f, (unsigned)(uint16_t)yuxsplasm_movement[k][0]);
        word(f, (unsigned)(uint16_t)yuxsplasm_movement[k][1]);
    }
    for (k = 0; k < yuxsplasm_palette_len; ++k) {
        putc(yuxsplasm_palette[k][0], f); putc(yuxsplasm_palette[k][1], f); putc(yuxsplasm_palette[k][2], f);
    }
    for (k = 0; k < yuxsplasm_random_len; ++k) word(f, yuxsplasm_random[k]);
    return fclose(f) != 0;
}
)";
    const std::string folder = dir.string();
    const struct {
        const char* language;
        std::string compile;
    } compilers[] = {
        {"C", c_compiler + " -std=c99 -Wall -Wextra -Wpedantic -Werror"},
        {"C++", cxx_compiler + " -x c++ -std=c++17 -Wall -Wextra -Wpedantic -Werror"},
    };
    for (const auto& c : compilers) {
        fs::remove(dir / "dumped.dat");
        const std::string command =
            "cd '" + folder + "' && " + c.compile + " dump.c -o dump && ./dump";
        ASSERT_EQ(std::system(command.c_str()), 0) << c.language << ": " << command;
        EXPECT_TRUE(file_bytes(dir / "dumped.dat") == expected) << c.language;
    }
}

}  // namespace

TEST(export_roundtrip_test, include_is_plain_decimal_data_in_three_labelled_blocks) {
    for_each_export([](const data_file& f, const fs::path& dir) {
        const std::string text = text_of(dir / "out.inc");
        ASSERT_EQ(text.rfind("; ", 0), 0u) << "a comment comes first";

        const std::vector<asm_block> blocks = read_include(text);
        ASSERT_EQ(blocks.size(), 3u) << f.name;
        const struct {
            const char* label;
            const char* directive;
            std::size_t values;
            long lowest, highest;  // what the field's type can hold
        } expected[] = {{"yuxsplasm_movement", "dw", 20000, -32768, 32767},
                        {"yuxsplasm_palette", "db", 3072, 0, 255},
                        {"yuxsplasm_random", "dw", 32768, 0, 65535}};
        for (std::size_t b = 0; b < 3; ++b) {
            const asm_block& got = blocks[b];
            EXPECT_EQ(got.label, expected[b].label) << f.name;
            EXPECT_EQ(got.directive, expected[b].directive) << got.label;
            EXPECT_EQ(got.values.size(), expected[b].values) << got.label;
            for (std::size_t k = 0; k < got.values.size(); ++k) {
                ASSERT_GE(got.values[k], expected[b].lowest) << got.label << " value " << k;
                ASSERT_LE(got.values[k], expected[b].highest) << got.label << " value " << k;
            }
        }
        // Each block's own numbers, not merely the same bits: the extremes as their field's
        // type reads them.
        if (std::string(f.name) == "extremes") {
            EXPECT_EQ(blocks[0].values[0], -32768);
            EXPECT_EQ(blocks[0].values[1], 32767);
            EXPECT_EQ(blocks[0].values[19999], -32768);
            EXPECT_EQ(blocks[1].values[15], 63);
            EXPECT_EQ(blocks[2].values[0], 32768);
            EXPECT_EQ(blocks[2].values[32767], 65535);
        }
    });
}

TEST(export_roundtrip_test, nasm_assembles_the_include_into_the_file) {
    if (nasm.empty()) GTEST_SKIP() << "no nasm was found when the build was configured";
    for_each_export([](const data_file& f, const fs::path& dir) {
        // The include on its own is the file, byte for byte.
        outcome r = run_program(nasm, dir, {"-f", "bin", "-Werror", "-o", "asm.bin", "out.inc"});
        ASSERT_EQ(r.status, 0) << f.name << ": " << r.err;
        EXPECT_EQ(r.err, "") << f.name;
        EXPECT_TRUE(same_bytes(file_bytes(dir / "asm.bin"), f.bytes)) << f.name;

        // Included by a program, each label is where its section starts.
        std::ofstream(dir / "program.asm")
            << "%include \"out.inc\"\n"
               "        dd yuxsplasm_movement, yuxsplasm_palette, yuxsplasm_random\n";
        r = run_program(nasm, dir, {"-f", "bin", "-Werror", "-o", "program.bin", "program.asm"});
        ASSERT_EQ(r.status, 0) << f.name << ": " << r.err;
        std::vector<unsigned char> expected = f.bytes;
        const std::vector<unsigned char> offsets = dwords({0, 40000, 43072});
        expected.insert(expected.end(), offsets.begin(), offsets.end());
        EXPECT_TRUE(same_bytes(file_bytes(dir / "program.bin"), expected)) << f.name;
    });
}

TEST(export_roundtrip_test, node_imports_the_module_and_writes_back_the_file) {
    if (node.empty()) GTEST_SKIP() << "no node was found when the build was configured";
    for_each_export([](const data_file& f, const fs::path& dir) {
        const std::string module = text_of(dir / "out.mjs");
        std::istringstream lines(module);
        for (std::string line; std::getline(lines, line);)
            EXPECT_NE(line.rfind("import", 0), 0u) << "the module depends on nothing: " << line;
        EXPECT_EQ(module.find("require("), std::string::npos);

        // Checks what the module exports, then writes its arrays out in the file's layout.
        std::ofstream(dir / "dump.mjs") << R"(import * as tables from "./out.mjs";
import { writeFileSync } from "node:fs";
const { movement, palette, random } = tables;
const names = Object.keys(tables).sort().join(" ");
const want = "movement movementRecords palette paletteEntries random randomValues";
if (names !== want) throw new Error("exports: " + names);
if (!(movement instanceof Int16Array) || movement.length !== 20000) throw new Error("movement");
if (!(palette instanceof Uint8Array) || palette.length !== 3072) throw new Error("palette");
if (!(random instanceof Uint16Array) || random.length !== 32768) throw new Error("random");
const counts = [tables.movementRecords, tables.paletteEntries, tables.randomValues].join(" ");
if (counts !== "10000 1024 32768") throw new Error("counts: " + counts);
const bytes = [];
const word = (v) => bytes.push(v & 0xff, (v >> 8) & 0xff);
movement.forEach(word);
palette.forEach((v) => bytes.push(v));
random.forEach(word);
writeFileSync("js.bin", Uint8Array.from(bytes));
)";
        const outcome r = run_program(node, dir, {"dump.mjs"});
        ASSERT_EQ(r.status, 0) << f.name << ": " << r.err;
        EXPECT_EQ(r.err, "") << f.name;
        EXPECT_TRUE(same_bytes(file_bytes(dir / "js.bin"), f.bytes)) << f.name;
    });
}
