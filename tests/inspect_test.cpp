// yuxplasm-inspect on real files, on every platform: its report on a valid file and on
// damaged ones, files it cannot read, and its command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "damaged_files.h"
#include "datafile/layout.h"
#include "inspect/report.h"
#include "inspector.h"
#include "sparse_file.h"
#include "tables/random.h"

namespace fs = std::filesystem;

TEST(inspect_test, generator_output_is_valid_with_the_seed_of_its_clock) {
    const generated_file& g = generator_output();
    ASSERT_EQ(g.run.status, 0);

    const outcome r = run_inspector(g.folder.path(), {});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(contains(r.out, "YUXSPLASM.DAT: 108608 bytes\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "valid data file\n")) << r.out;
    bool explained = false;
    for (std::time_t t = g.run.started; t <= g.run.ended; ++t)
        explained |= contains(r.out, "from seed " + std::to_string(tables::clock_seed(t)) + "\n") &&
                     contains(r.out, "likely generated at " + inspect::iso_utc(t));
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
    const generated_file& g = generator_output();
    temp_folder dir;
    // A seed named near a damaged random section is the one of the file before the damage.
    write_bytes(dir.path() / "whole.dat", g.bytes);
    const std::string whole = run_inspector(dir.path(), {"whole.dat"}).out;
    const std::size_t seed_at = whole.find("from seed ");
    ASSERT_NE(seed_at, std::string::npos) << whole;
    const std::string seed = whole.substr(seed_at + 10, whole.find('\n', seed_at) - seed_at - 10);
    for (const damaged_file& c : damaged_files()) {
        std::vector<unsigned char> bytes = g.bytes;
        c.damage(bytes);
        write_bytes(dir.path() / c.name, bytes);

        const outcome r = run_inspector(dir.path(), {c.name});
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.out << r.err;
        EXPECT_TRUE(contains(r.out, "not a valid data file\n")) << c.name << "\n" << r.out;
        for (const std::string& part : c.report)
            EXPECT_TRUE(contains(r.out, part)) << c.name << ": no \"" << part << "\" in\n" << r.out;
        if (contains(r.out, "values from seed ")) {
            EXPECT_TRUE(contains(r.out, " where seed " + seed + " gives ") &&
                        contains(r.out, " values from seed " + seed + ")\n"))
                << c.name << ": not the seed " << seed << " in\n"
                << r.out;
            // The repair: a second with that seed's low 16 bits writes its random block.
            const std::string again = "to write its random block again: SOURCE_DATE_EPOCH=";
            const std::size_t at = r.out.find(again);
            ASSERT_NE(at, std::string::npos) << c.name << ": no \"" << again << "\" in\n" << r.out;
            const long long second = std::stoll(r.out.substr(at + again.size()));
            EXPECT_EQ((second % 65536 + 65536) % 65536, std::stoll(seed)) << c.name << "\n"
                                                                          << r.out;
        }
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
    const std::string failed = make_sparse_file(huge, std::uint64_t{1} << 40);
    if (!failed.empty())
        GTEST_SKIP() << "this file system cannot hold a sparse 1 TiB file: " << failed;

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

// What --help must show: the usage line, each option on a line of its own, and an example of
// the assembler and JavaScript exports. The options are listed here, as the README documents
// them, rather than taken from the parser: a new option needs a line here too.
TEST(inspect_test, help_shows_every_option_and_an_example_of_each_export) {
    temp_folder dir;
    const outcome help = run_inspector(dir.path(), {"--help"});
    ASSERT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("usage: yuxplasm-inspect [--png OUT.png]", 0), 0u) << help.out;
    // clang-format off
    const char* const parts[] = {
        "[--asm OUT.inc] [--js OUT.mjs] [--animation OUT.png] [--] [FILE]",
        "\n  --png ", "\n  --gpl ", "\n  --c-header ", "\n  --asm ", "\n  --js ", "\n  --animation ",
        "\n  --help ", "\n  --version ", "\n  -- ",
        "  --asm OUT.inc ", "  --js OUT.mjs ",
        "%include \"plasma.inc\"", "yuxsplasm_movement", "yuxsplasm_palette", "yuxsplasm_random",
        "<script type=\"module\">",
        "import { movement, palette, random } from \"./plasma.mjs\";",
    };
    // clang-format on
    for (const char* part : parts)
        EXPECT_TRUE(contains(help.out, part)) << "no \"" << part << "\" in\n" << help.out;
}

TEST(inspect_test, version_and_usage_errors) {
    temp_folder dir;
    // YUXPLASM_VERSION is project(VERSION) from CMakeLists.txt, passed in by CMake.
    const outcome version = run_inspector(dir.path(), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("yuxplasm-inspect ") + YUXPLASM_VERSION + "\n");

    const struct {
        std::vector<std::string> args;
        const char* reason;
    } wrong[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-x", "file.dat"}, "unknown option -x"},
        {{"-v"}, "unknown option -v"},
        // Options that begin like an export's name are not that export.
        {{"--pngx", "out.png"}, "unknown option --pngx"},
        {{"--gplfile=out.gpl"}, "unknown option --gplfile=out.gpl"},
        {{"--c-headers", "out.h"}, "unknown option --c-headers"},
        {{"a.dat", "b.dat"}, "only one data file at a time"},
        {{"--png"}, "--png needs an output file"},
        {{"--gpl="}, "an export needs an output file name"},
    };
    for (const auto& c : wrong) {
        const outcome r = run_inspector(dir.path(), c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_EQ(r.out, "") << c.args[0];
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(contains(
            r.err, std::string("yuxplasm-inspect: ") + c.reason + " (usage: yuxplasm-inspect"))
            << r.err;
    }
}
