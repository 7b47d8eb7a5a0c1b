// The word and byte writers: exact bytes, low byte first, whatever the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "datafile/layout.h"
#include "datafile/reader.h"
#include "datafile/writer.h"
#include "files.h"

namespace {

// The bytes a writer puts into a file opened in binary mode, as the program opens its own.
// The file is in a temporary folder, not std::tmpfile(): on Windows that writes to the root
// of the current drive, where a user may not create files.
std::vector<unsigned char> written(void (*write)(std::FILE*)) {
    const temp_folder dir;
    std::vector<unsigned char> bytes;
    std::FILE* fp = std::fopen((dir.path() / "bytes").string().c_str(), "w+b");
    if (!fp) {
        ADD_FAILURE() << "cannot open a file in " << dir.path();
        return bytes;
    }
    write(fp);
    std::rewind(fp);
    for (int c; (c = std::getc(fp)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(fp);
    return bytes;
}

struct word_case {
    std::int32_t value;
    unsigned char low, high;
    std::int16_t as_signed;
};

const word_case word_cases[] = {
    {0, 0x00, 0x00, 0},           {1, 0x01, 0x00, 1},          {-1, 0xFF, 0xFF, -1},
    {16119, 0xF7, 0x3E, 16119},   {15621, 0x05, 0x3D, 15621},  {-13, 0xF3, 0xFF, -13},
    {255, 0xFF, 0x00, 255},       {256, 0x00, 0x01, 256},      {32767, 0xFF, 0x7F, 32767},
    {-32768, 0x00, 0x80, -32768}, {32768, 0x00, 0x80, -32768}, {65535, 0xFF, 0xFF, -1},
};

}  // namespace

TEST(datafile_test, word_goes_out_low_byte_first_in_twos_complement) {
    static std::int32_t value;
    for (const word_case& c : word_cases) {
        value = c.value;
        const auto bytes = written([](std::FILE* fp) { datafile::put_word(fp, value); });
        ASSERT_EQ(bytes.size(), 2u) << "value " << c.value;
        EXPECT_EQ(bytes[0], c.low) << "value " << c.value;
        EXPECT_EQ(bytes[1], c.high) << "value " << c.value;
        EXPECT_EQ(datafile::signed_word(bytes.data()), c.as_signed) << "value " << c.value;
        EXPECT_EQ(datafile::unsigned_word(bytes.data()), static_cast<std::uint16_t>(c.value))
            << "value " << c.value;
    }
}

TEST(datafile_test, bytes_go_out_unchanged_and_in_order) {
    const auto bytes = written([](std::FILE* fp) {
        for (int b : {0, 31, 62, 10, 13, 26, 255})
            datafile::put_byte(fp, static_cast<std::uint8_t>(b));
    });
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0, 31, 62, 10, 13, 26, 255}));
}

// The readers find each item at the offset the layout gives it, hand-computed here.
TEST(datafile_test, readers_take_items_from_their_offsets_in_a_whole_file) {
    std::vector<unsigned char> file(108608, 0);
    const auto put = [&file](std::size_t at, std::vector<unsigned char> bytes) {
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    };
    put(0, {0xF7, 0x3E, 0x05, 0x3D});         // record 0
    put(4 * 1234, {0x41, 0x01, 0xF3, 0xFF});  // record 1234
    put(39996, {0x00, 0x80, 0xFF, 0x7F});     // record 9999
    put(40000, {1, 2, 3});                    // entry 0
    put(40000 + 3 * 500, {62, 0, 31});        // entry 500
    put(43069, {7, 8, 9});                    // entry 1023
    put(43072, {0x34, 0x12});                 // value 0
    put(43072 + 2 * 4321, {0x01, 0x80});      // value 4321
    put(108606, {0xFF, 0x7F});                // value 32767

    const struct {
        std::size_t k;
        int lead, offset;
    } records[] = {{0, 16119, 15621}, {1234, 321, -13}, {9999, -32768, 32767}, {1, 0, 0}};
    for (const auto& r : records) {
        const tables::movement_record found = datafile::movement_at(file.data(), r.k);
        EXPECT_EQ(found.lead, r.lead) << "record " << r.k;
        EXPECT_EQ(found.offset, r.offset) << "record " << r.k;
    }
    const struct {
        std::size_t k;
        int red, green, blue;
    } entries[] = {{0, 1, 2, 3}, {500, 62, 0, 31}, {1023, 7, 8, 9}, {1, 0, 0, 0}};
    for (const auto& e : entries) {
        const tables::palette_entry found = datafile::palette_at(file.data(), e.k);
        EXPECT_EQ((std::vector<int>{found.red, found.green, found.blue}),
                  (std::vector<int>{e.red, e.green, e.blue}))
            << "entry " << e.k;
    }
    const struct {
        std::size_t k;
        unsigned value;
    } values[] = {{0, 0x1234}, {4321, 0x8001}, {32767, 32767}, {1, 0}};
    for (const auto& v : values)
        EXPECT_EQ(datafile::random_at(file.data(), v.k), v.value) << "value " << v.k;
}
