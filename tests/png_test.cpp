// The PNG chunks' CRC against values known from elsewhere: the CRC-32 catalogue's check value,
// the end chunk's CRC that every PNG carries, and an empty input.
#include "inspect/png.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

TEST(png_test, chunk_crc_is_crc32) {
    const struct {
        std::string bytes;
        std::uint32_t crc;
    } cases[] = {
        {"123456789", 0xCBF43926u},  // CRC-32's check value
        {"IEND", 0xAE426082u},       // the end chunk: its type, no data
        {"", 0x00000000u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const auto& c : cases) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(inspect::png::chunk_crc(bytes, c.bytes.size()), c.crc) << '"' << c.bytes << '"';
    }
}
