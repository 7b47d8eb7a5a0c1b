// The plasma data file: its name and its layout.
//
//   section    offset  length  items                          item
//   movement        0   40000  10000 movement records        lead, offset: signed words
//   palette     40000    3072   1024 palette entries         red, green, blue: bytes 0..62
//   random      43072   65536  32768 random values           rval: word 0..32767
//
// No header, no padding, no trailer. A word is 16 bits, low byte first.
#pragma once

#include <cstddef>

namespace datafile {

constexpr char name[] = "YUXSPLASM.DAT";

constexpr std::size_t word_size = 2;
constexpr std::size_t byte_size = 1;

constexpr std::size_t movement_records = 10000;
constexpr std::size_t movement_record_size = 2 * word_size;
constexpr std::size_t palette_entries = 1024;
constexpr std::size_t palette_entry_size = 3 * byte_size;
constexpr std::size_t random_values = 32768;
constexpr std::size_t random_value_size = word_size;

// A random value has 15 bits; the word's top bit is always 0.
constexpr unsigned max_random_value = 0x7FFF;

constexpr std::size_t movement_offset = 0;
constexpr std::size_t movement_length = movement_records * movement_record_size;
constexpr std::size_t palette_offset = movement_offset + movement_length;
constexpr std::size_t palette_length = palette_entries * palette_entry_size;
constexpr std::size_t random_offset = palette_offset + palette_length;
constexpr std::size_t random_length = random_values * random_value_size;
constexpr std::size_t file_size = random_offset + random_length;

// Where the bytes of item k of each section start in the file.
constexpr std::size_t movement_record_byte(std::size_t k) {
    return movement_offset + k * movement_record_size;
}
constexpr std::size_t palette_entry_byte(std::size_t k) {
    return palette_offset + k * palette_entry_size;
}
constexpr std::size_t random_value_byte(std::size_t k) {
    return random_offset + k * random_value_size;
}

static_assert(palette_offset == 40000 && random_offset == 43072 && file_size == 108608,
              "the layout is fixed: readers of the file depend on every offset");

}  // namespace datafile
