// yuxplasm-inspect on real files: a valid one, damaged ones, bad arguments, and exports.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "damaged_files.h"
#include "datafile/layout.h"
#include "datafile/reader.h"
#include "inspect/text_export.h"
#include "subprocess.h"
#include "tables/random.h"

namespace fs = std::filesystem;

namespace {

const generated_file& valid_file() { return generated_once(YUXPLASM_BIN); }

outcome run_inspector(const fs::path& dir, const std::vector<std::string>& args) {
    return run_program(YUXPLASM_INSPECT_BIN, dir, args);
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string iso_utc(std::time_t t) {
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

}  // namespace

TEST(inspect_test, generator_output_is_valid_with_the_seed_of_its_clock) {
    const generated_file& g = valid_file();
    ASSERT_EQ(g.run.status, 0);

    const outcome r = run_inspector(g.folder.path(), {});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(contains(r.out, "YUXSPLASM.DAT: 108608 bytes\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "valid data file\n")) << r.out;
    bool explained = false;
    for (std::time_t t = g.run.started; t <= g.run.ended; ++t)
        explained |= contains(r.out, "from seed " + std::to_string(tables::clock_seed(t)) + "\n") &&
                     contains(r.out, "likely generated at " + iso_utc(t));
    EXPECT_TRUE(explained) << "no second between " << g.run.started << " and " << g.run.ended
                           << " gives this seed and time:\n"
                           << r.out;
}

// Each damaged file names what the report must say of it; the sections it leaves alone must
// be reported whole.
TEST(inspect_test, damaged_files_are_rejected_naming_the_fault) {
    const struct {
        char section;
        const char* whole;
    } sections[] = {{'m', "movement section: all 10000 records match\n"},
                    {'p', "palette section: all 1024 entries match\n"},
                    {'r', "random section: all 32768 values in range, from seed "}};
    const generated_file& g = valid_file();
    temp_folder dir;
    for (const damaged_file& c : damaged_files()) {
        std::vector<unsigned char> bytes = g.bytes;
        c.damage(bytes);
        write_bytes(dir.path() / c.name, bytes);

        const outcome r = run_inspector(dir.path(), {c.name});
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.out << r.err;
        EXPECT_TRUE(contains(r.out, "not a valid data file\n")) << c.name << "\n" << r.out;
        for (const std::string& part : c.report)
            EXPECT_TRUE(contains(r.out, part)) << c.name << ": no \"" << part << "\" in\n" << r.out;
        if (std::string(c.damaged).empty()) continue;
        for (const auto& s : sections)
            EXPECT_EQ(contains(r.out, s.whole),
                      std::string(c.damaged).find(s.section) == std::string::npos)
                << c.name << ": \"" << s.whole << "\" in\n"
                << r.out;
    }
}

TEST(inspect_test, huge_file_is_rejected_without_being_read_whole) {
    temp_folder dir;
    const fs::path huge = dir.path() / "huge.dat";
    const std::uintmax_t size = std::uintmax_t{1} << 40;
    std::ofstream(huge).close();
    std::error_code failed;
    fs::resize_file(huge, size, failed);
    if (failed)
        GTEST_SKIP() << "this file system cannot hold a sparse 1 TiB file: " << failed.message();

    const outcome r = run_inspector(dir.path(), {"huge.dat"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(
        contains(r.out, "huge.dat: 1099511627776 bytes, but a data file is exactly 108608 bytes"))
        << r.out;
    EXPECT_LE(r.ended - r.started, 5) << "a 1 TiB file must not be read through";
}

TEST(inspect_test, unreadable_files_exit_with_status_two) {
    temp_folder dir;
    fs::create_directory(dir.path() / "folder.dat");
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "yuxplasm-inspect: YUXSPLASM.DAT: No such file or directory (run yuxplasm"},
        {{"missing.dat"}, "yuxplasm-inspect: missing.dat: No such file or directory"},
        {{"folder.dat"}, "yuxplasm-inspect: folder.dat: is a folder, not a data file"},
    };
    for (const auto& c : cases) {
        const outcome r = run_inspector(dir.path(), c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    }
}

TEST(inspect_test, file_without_read_permission_exits_with_status_two) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads files whatever their permission bits say";
    temp_folder dir;
    write_bytes(dir.path() / "locked.dat", valid_file().bytes);
    fs::permissions(dir.path() / "locked.dat", fs::perms::none);
    const outcome r = run_inspector(dir.path(), {"locked.dat"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "yuxplasm-inspect: locked.dat: Permission denied")) << r.err;
}

TEST(inspect_test, help_version_and_usage_errors) {
    temp_folder dir;
    const outcome help = run_inspector(dir.path(), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: yuxplasm-inspect [--png OUT.png]", 0), 0u) << help.out;
    EXPECT_TRUE(contains(help.out, "--c-header"));
    EXPECT_EQ(help.err, "");

    // YUXPLASM_VERSION is project(VERSION) from CMakeLists.txt, passed in by CMake.
    const outcome version = run_inspector(dir.path(), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("yuxplasm-inspect ") + YUXPLASM_VERSION + "\n");

    const std::vector<std::vector<std::string>> wrong = {
        {"--bogus"}, {"-x", "file.dat"}, {"a.dat", "b.dat"}, {"--png"}, {"--gpl="}};
    for (const auto& args : wrong) {
        const outcome r = run_inspector(dir.path(), args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.out, "") << args[0];
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(contains(r.err, "usage: yuxplasm-inspect")) << r.err;
    }
}

namespace {

struct png_picture {
    png_uint_32 width = 0, height = 0;
    std::vector<png_byte> rgb;
    const png_byte* at(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 3];
    }
};

bool read_png(const fs::path& path, png_picture& pic) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    pic.width = image.width;
    pic.height = image.height;
    pic.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, pic.rgb.data(), 0, nullptr) != 0;
}

std::vector<int> rgb_of(const std::uint8_t* p) { return {p[0], p[1], p[2]}; }

// The picture at the coordinates the README gives, the first and last row and column of
// every area and the black just outside them: palette strip x 0..1023, y 0..31; paths
// x 0..639, y 40..239, two pixels a cell; random block x 656..911, y 40..167; black elsewhere.
void expect_documented_layout(const png_picture& pic, const std::vector<unsigned char>& file) {
    ASSERT_EQ(pic.width, 1024u);
    ASSERT_EQ(pic.height, 248u);
    const std::vector<int> black = {0, 0, 0};
    for (int x : {0, 1, 4, 100, 511, 1022, 1023})
        for (int y : {0, 31}) {
            const tables::palette_entry e =
                datafile::palette_at(file.data(), static_cast<std::size_t>(x));
            EXPECT_EQ(rgb_of(pic.at(x, y)),
                      (std::vector<int>{inspect::eight_bit(e.red), inspect::eight_bit(e.green),
                                        inspect::eight_bit(e.blue)}))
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

TEST(inspect_test, exports_hold_the_values_of_the_file) {
    const generated_file& g = valid_file();
    temp_folder dir;
    write_bytes(dir.path() / "plasma.dat", g.bytes);
    const outcome r = run_inspector(
        dir.path(), {"--png", "out.png", "--gpl=out.gpl", "--c-header", "out.h", "plasma.dat"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto eight_bit_entry = [&g](std::size_t k) {
        const tables::palette_entry e = datafile::palette_at(g.bytes.data(), k);
        return std::vector<int>{inspect::eight_bit(e.red), inspect::eight_bit(e.green),
                                inspect::eight_bit(e.blue)};
    };

    png_picture pic;
    ASSERT_TRUE(read_png(dir.path() / "out.png", pic));
    expect_documented_layout(pic, g.bytes);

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
                  eight_bit_entry(static_cast<std::size_t>(entries)))
            << "entry " << entries << ": " << line;
        ++entries;
    }
    EXPECT_EQ(entries, 1024);

    // The C header, compiled as C and as C++ into a program that writes the tables back out
    // in the file's own layout: the result must be the file, byte for byte.
    std::ofstream(dir.path() / "dump.c") << R"(#include <stdio.h>
#include "out.h"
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
    const std::string folder = dir.path().string();
    const struct {
        const char* language;
        std::string compile;
    } compilers[] = {
        {"C", std::string(YUXPLASM_C_COMPILER) + " -std=c99 -Wall -Wextra -Wpedantic -Werror"},
        {"C++", std::string(YUXPLASM_CXX_COMPILER) +
                    " -x c++ -std=c++17 -Wall -Wextra -Wpedantic -Werror"},
    };
    for (const auto& c : compilers) {
        fs::remove(dir.path() / "dumped.dat");
        const std::string command =
            "cd '" + folder + "' && " + c.compile + " dump.c -o dump && ./dump";
        ASSERT_EQ(std::system(command.c_str()), 0) << c.language << ": " << command;
        EXPECT_TRUE(file_bytes(dir.path() / "dumped.dat") == g.bytes) << c.language;
    }
}

TEST(inspect_test, exports_never_replace_the_input_and_report_failed_writes) {
    const generated_file& g = valid_file();
    temp_folder dir;
    write_bytes(dir.path() / "plasma.dat", g.bytes);
    fs::create_directory(dir.path() / "folder");
    const std::string full = device_node(dir.path(), "full");
    const std::vector<std::vector<std::string>> cases = {
        {"--gpl", "plasma.dat", "plasma.dat"}, {"--c-header", "./plasma.dat", "plasma.dat"},
        {"--png", "folder", "plasma.dat"},     {"--gpl", full, "plasma.dat"},
        {"--png", full, "plasma.dat"},         {"--c-header", full, "plasma.dat"},
    };
    for (const auto& args : cases) {
        if (args[1] == full && access(full.c_str(), W_OK) != 0) continue;
        const outcome r = run_inspector(dir.path(), args);
        EXPECT_EQ(r.status, 2) << args[0] << " " << args[1];
        EXPECT_TRUE(contains(r.err, "yuxplasm-inspect: " + args[1])) << r.err;
        EXPECT_TRUE(file_bytes(dir.path() / "plasma.dat") == g.bytes) << args[0] << " " << args[1];
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));
}

TEST(inspect_test, every_export_to_a_folder_or_a_missing_folder_fails_with_status_two) {
    temp_folder dir;
    write_bytes(dir.path() / "plasma.dat", valid_file().bytes);
    fs::create_directory(dir.path() / "folder");
    const struct {
        const char* target;
        const char* reason;
    } targets[] = {{"folder", "Is a directory"}, {"missing/out", "No such file or directory"}};
    for (const char* option : {"--png", "--gpl", "--c-header", "--asm", "--js"})
        for (const auto& t : targets) {
            const outcome r = run_inspector(dir.path(), {option, t.target, "plasma.dat"});
            EXPECT_EQ(r.status, 2) << option << " " << t.target;
            EXPECT_TRUE(contains(r.err, std::string("yuxplasm-inspect: ") + t.target +
                                            ": cannot be written: " + t.reason))
                << option << " " << t.target << ": " << r.err;
        }
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));
    EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

// The options are listed here, as the README documents them, rather than taken from the
// parser, whose table pairs them with writers linked into the inspector alone: a new option
// needs a line here too. --help must show each on a line of its own.
TEST(inspect_test, help_lists_every_option) {
    temp_folder dir;
    const outcome help = run_inspector(dir.path(), {"--help"});
    ASSERT_EQ(help.status, 0);
    for (const char* option :
         {"--png", "--gpl", "--c-header", "--asm", "--js", "--help", "--version", "--"})
        EXPECT_TRUE(contains(help.out, std::string("\n  ") + option + " "))
            << option << " is not listed in\n"
            << help.out;
}

TEST(inspect_test, nothing_is_exported_from_a_file_of_the_wrong_size) {
    temp_folder dir;
    std::vector<unsigned char> bytes = valid_file().bytes;
    bytes.resize(1000);
    write_bytes(dir.path() / "short.dat", bytes);
    const outcome r = run_inspector(dir.path(), {"--gpl", "out.gpl", "short.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "nothing exported")) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "out.gpl"));
}
