// yuxplasm-inspect's exports on every platform: where they may go, and what is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "export_targets.h"
#include "inspector.h"

namespace fs = std::filesystem;

TEST(inspect_export_test, double_dash_ends_the_options) {
    temp_folder dir;
    write_bytes(dir.path() / "-plasma.dat", valid_bytes());
    write_bytes(dir.path() / "-", valid_bytes());
    const struct {
        std::vector<std::string> args;
        int status;
        const char* out_start;
        const char* err_part;
    } cases[] = {
        {{"--", "-plasma.dat"}, 0, "-plasma.dat: 108608 bytes\n", ""},
        {{"--gpl", "out.gpl", "--", "-plasma.dat"}, 0, "-plasma.dat: 108608 bytes\n", ""},
        {{"-plasma.dat"}, 2, "", "unknown option -plasma.dat"},
        // A lone '-' is no option: it names a file.
        {{"-"}, 0, "-: 108608 bytes\n", ""},
        {{"--gpl", "out.gpl", "-"}, 0, "-: 108608 bytes\n", ""},
        {{"--", "--help"}, 2, "", "yuxplasm-inspect: --help: No such file or directory"},
        {{"--", "-plasma.dat", "--", "x"}, 2, "", "only one data file at a time"},
    };
    for (const auto& c : cases) {
        const outcome r = run_inspector(dir.path(), c.args);
        const std::string what = c.args[0] + " " + c.args.back();
        EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
        EXPECT_EQ(r.out.rfind(c.out_start, 0), 0u) << what << "\n" << r.out;
        EXPECT_TRUE(contains(r.err, c.err_part)) << what << "\n" << r.err;
    }
    EXPECT_EQ(text_of(dir.path() / "out.gpl").rfind("GIMP Palette\n", 0), 0u);
}

// Two exports into one file would leave only the later one; the names may differ, in the ways
// of every platform and in those of this one.
TEST(inspect_export_test, two_exports_to_the_same_file_are_a_usage_error) {
    temp_folder dir;
    const fs::path d = dir.path();
    write_bytes(d / "plasma.dat", valid_bytes());
    fs::create_directory(d / "sub");
    write_text(d / "old.h", "previous\n");
    fs::create_hard_link(d / "old.h", d / "hard.h");
    std::vector<std::vector<std::string>> cases = {
        {"--png", "a.png", "--gpl", "a.png"},
        {"--png", "a.png", "--gpl=./a.png"},
        {"--gpl", "sub/../b.gpl", "--c-header", "b.gpl"},
        {"--c-header", (d / "c.h").string(), "--gpl", "c.h"},
        {"--c-header", "old.h", "--gpl", "hard.h"},
        {"--png", "x.png", "--gpl", "y.gpl", "--c-header", "./x.png"},
    };
    std::string left_out;
    for (const auto& args : platform_collisions(d, left_out)) cases.push_back(args);
    const std::set<std::string> before = names_in(d);
    for (const auto& args : cases) {
        std::vector<std::string> with_file = args;
        with_file.push_back("plasma.dat");
        const outcome r = run_inspector(d, with_file);
        const std::string what = args[1] + " " + args.back();
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_TRUE(contains(r.err, "are the same file")) << what << ": " << r.err;
        EXPECT_EQ(names_in(d), before) << what;
    }
    EXPECT_EQ(text_of(d / "old.h"), "previous\n");
    if (!left_out.empty()) GTEST_SKIP() << "rows left out here: " << left_out;
}

// Every export refuses a target it cannot write with the same line: the data file itself, a
// folder, a missing folder, and what this platform adds. A usage error or the data file is
// refused before anything is printed. Nothing is left behind and the data file stays as it
// was.
TEST(inspect_export_test, every_export_refuses_a_target_it_cannot_write_with_its_reason) {
    temp_folder dir;
    const fs::path d = dir.path();
    write_bytes(d / "plasma.dat", valid_bytes());
    fs::create_directory(d / "folder");
    const std::string itself = ": is the data file itself; choose another output name\n";
    const std::string usage = " (" + usage_text(d) + ")\n";
    std::vector<refused_target> targets = {
        {"plasma.dat", itself},
        {"./plasma.dat", itself},
        {"folder", ": cannot be written: Is a directory\n"},
        {"folder/", ": cannot be written: Is a directory\n"},
        {".", ": cannot be written: Is a directory\n"},
        {"new/", ": cannot be written: Is a directory\n"},
        {"missing/out", ": No such file or directory" + usage},
    };
    std::string left_out;
    for (const refused_target& t : platform_refusals(d, usage, left_out)) targets.push_back(t);
    const std::set<std::string> before = names_in(d);
    for (const char* option : {"--png", "--gpl", "--c-header", "--asm", "--js"})
        for (const refused_target& t : targets) {
            const std::string what = std::string(option) + " " + t.target;
            const outcome r = run_inspector(d, {option, t.target, "plasma.dat"});
            EXPECT_EQ(r.status, 2) << what;
            EXPECT_EQ(r.err, "yuxplasm-inspect: " + t.target + t.after_target) << what;
            // A name refused as it is found is refused before the report; only a target that
            // fails as it is written comes after it.
            const bool after_report = contains(t.after_target, ": cannot be written: ");
            EXPECT_EQ(r.out.empty(), !after_report) << what << "\n" << r.out;
            EXPECT_TRUE(file_bytes(d / "plasma.dat") == valid_bytes()) << what;
        }
    EXPECT_EQ(names_in(d), before);
    EXPECT_TRUE(fs::is_empty(d / "folder"));
    if (!left_out.empty()) GTEST_SKIP() << "rows left out here: " << left_out;
}

// A file that is not a data file gives no exports at all, whichever were asked for.
TEST(inspect_export_test, nothing_is_exported_from_a_file_of_the_wrong_size) {
    temp_folder dir;
    std::vector<unsigned char> shorter = valid_bytes(), longer = valid_bytes();
    shorter.resize(1000);
    longer.push_back(0);
    write_bytes(dir.path() / "short.dat", shorter);
    write_bytes(dir.path() / "long.dat", longer);
    for (const char* file : {"short.dat", "long.dat"}) {
        const outcome r =
            run_inspector(dir.path(), {"--png", "out.png", "--gpl", "out.gpl", "--c-header",
                                       "out.h", "--asm", "out.inc", "--js", "out.mjs", file});
        EXPECT_EQ(r.status, 1) << file;
        EXPECT_EQ(r.err, std::string("yuxplasm-inspect: nothing exported: ") + file +
                             " does not hold the 108608 bytes of a data file\n");
        EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"short.dat", "long.dat"})) << file;
    }
}
