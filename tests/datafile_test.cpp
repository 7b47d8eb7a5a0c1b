// The word and byte writers: exact bytes, low byte first, whatever the host.
#include "datafile/datafile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

std::vector<unsigned char> written(void (*write)(std::FILE*)) {
    std::FILE* fp = std::tmpfile();
    EXPECT_NE(fp, nullptr);
    write(fp);
    std::rewind(fp);
    std::vector<unsigned char> bytes;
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
