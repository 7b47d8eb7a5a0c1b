// The assembler include and the JavaScript module, read back by NASM and Node into the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/layout.h"
#include "subprocess.h"

namespace fs = std::filesystem;

namespace {

const std::string nasm = YUXPLASM_NASM;  // empty when configuring found none
const std::string node = YUXPLASM_NODE;

// Empty when the generator failed, so that each test fails on its own first check.
std::vector<unsigned char> generated_bytes() {
    const generated_file& g = generated_once(YUXPLASM_BIN);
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
    const outcome r =
        run_program(YUXPLASM_INSPECT_BIN, dir, {"--asm", "out.inc", "--js=out.mjs", "plasma.dat"});
    ASSERT_EQ(r.status, f.status) << f.name << ": " << r.out << r.err;
    ASSERT_EQ(r.err, "") << f.name;
}

std::string text_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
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

}  // namespace

TEST(export_roundtrip_test, include_is_plain_decimal_data_in_three_labelled_blocks) {
    for (const data_file& f : data_files()) {
        ASSERT_EQ(f.bytes.size(), datafile::file_size) << "the generator did not make a file";
        temp_folder dir;
        export_both(f, dir.path());
        const std::string text = text_of(dir.path() / "out.inc");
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
    }
}

TEST(export_roundtrip_test, nasm_assembles_the_include_into_the_file) {
    if (nasm.empty()) GTEST_SKIP() << "no nasm was found when the build was configured";
    for (const data_file& f : data_files()) {
        ASSERT_EQ(f.bytes.size(), datafile::file_size) << "the generator did not make a file";
        temp_folder dir;
        export_both(f, dir.path());

        // The include on its own is the file, byte for byte.
        outcome r =
            run_program(nasm, dir.path(), {"-f", "bin", "-Werror", "-o", "asm.bin", "out.inc"});
        ASSERT_EQ(r.status, 0) << f.name << ": " << r.err;
        EXPECT_EQ(r.err, "") << f.name;
        EXPECT_TRUE(same_bytes(file_bytes(dir.path() / "asm.bin"), f.bytes)) << f.name;

        // Included by a program, each label is where its section starts.
        std::ofstream(dir.path() / "program.asm")
            << "%include \"out.inc\"\n"
               "        dd yuxsplasm_movement, yuxsplasm_palette, yuxsplasm_random\n";
        r = run_program(nasm, dir.path(),
                        {"-f", "bin", "-Werror", "-o", "program.bin", "program.asm"});
        ASSERT_EQ(r.status, 0) << f.name << ": " << r.err;
        std::vector<unsigned char> expected = f.bytes;
        const std::vector<unsigned char> offsets = dwords({0, 40000, 43072});
        expected.insert(expected.end(), offsets.begin(), offsets.end());
        EXPECT_TRUE(same_bytes(file_bytes(dir.path() / "program.bin"), expected)) << f.name;
    }
}

TEST(export_roundtrip_test, node_imports_the_module_and_writes_back_the_file) {
    if (node.empty()) GTEST_SKIP() << "no node was found when the build was configured";
    for (const data_file& f : data_files()) {
        ASSERT_EQ(f.bytes.size(), datafile::file_size) << "the generator did not make a file";
        temp_folder dir;
        export_both(f, dir.path());
        const std::string module = text_of(dir.path() / "out.mjs");
        std::istringstream lines(module);
        for (std::string line; std::getline(lines, line);)
            EXPECT_NE(line.rfind("import", 0), 0u) << "the module depends on nothing: " << line;
        EXPECT_EQ(module.find("require("), std::string::npos);

        // Checks what the module exports, then writes its arrays out in the file's layout.
        std::ofstream(dir.path() / "dump.mjs") << R"(import * as tables from "./out.mjs";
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
        const outcome r = run_program(node, dir.path(), {"dump.mjs"});
        ASSERT_EQ(r.status, 0) << f.name << ": " << r.err;
        EXPECT_EQ(r.err, "") << f.name;
        EXPECT_TRUE(same_bytes(file_bytes(dir.path() / "js.bin"), f.bytes)) << f.name;
    }
}

TEST(export_roundtrip_test, exports_follow_the_rules_of_the_others) {
    const std::vector<unsigned char>& bytes = generated_bytes();
    ASSERT_EQ(bytes.size(), datafile::file_size) << "the generator did not make a file";
    temp_folder dir;
    write_bytes(dir.path() / "plasma.dat", bytes);
    fs::create_directory(dir.path() / "folder");
    const std::string full = device_node(dir.path(), "full");
    const std::vector<std::vector<std::string>> failing = {
        {"--asm", "plasma.dat"},     {"--js", "./plasma.dat"}, {"--asm", "folder"},
        {"--js", "missing/out.mjs"}, {"--asm", full},          {"--js", full},
    };
    for (const auto& args : failing) {
        if (args[1] == full && access(full.c_str(), W_OK) != 0) continue;
        const outcome r =
            run_program(YUXPLASM_INSPECT_BIN, dir.path(), {args[0], args[1], "plasma.dat"});
        EXPECT_EQ(r.status, 2) << args[0] << " " << args[1];
        EXPECT_EQ(r.err.rfind("yuxplasm-inspect: " + args[1], 0), 0u) << r.err;
        EXPECT_TRUE(file_bytes(dir.path() / "plasma.dat") == bytes) << args[0] << " " << args[1];
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));

    // Nothing is exported from a file of the wrong size.
    std::vector<unsigned char> longer = bytes;
    longer.push_back(0);
    write_bytes(dir.path() / "long.dat", longer);
    const outcome r = run_program(YUXPLASM_INSPECT_BIN, dir.path(),
                                  {"--asm", "out.inc", "--js", "out.mjs", "long.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("nothing exported"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "out.inc"));
    EXPECT_FALSE(fs::exists(dir.path() / "out.mjs"));
}

TEST(export_roundtrip_test, help_names_both_exports_with_an_example_each) {
    temp_folder dir;
    const outcome r = run_program(YUXPLASM_INSPECT_BIN, dir.path(), {"--help"});
    ASSERT_EQ(r.status, 0);
    for (const char* part : {"[--asm OUT.inc] [--js OUT.mjs] [--] [FILE]", "  --asm OUT.inc ",
                             "  --js OUT.mjs ", "%include \"plasma.inc\"", "yuxsplasm_movement",
                             "yuxsplasm_palette", "yuxsplasm_random", "<script type=\"module\">",
                             "import { movement, palette, random } from \"./plasma.mjs\";"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
}
