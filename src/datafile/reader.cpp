// The readers of the plasma data file, in the order of its layout.
#include "datafile/reader.h"

#include "datafile/random_stream.h"

namespace datafile {

// Bytes 0x34 then 0x12 give 0x1234.
std::uint16_t unsigned_word(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// A word at or above 0x8000 is taken 65536 down, so 0xFFFE reads as -2.
std::int16_t signed_word(const unsigned char* bytes) {
    std::uint16_t bits = unsigned_word(bytes);
    return static_cast<std::int16_t>(bits >= 0x8000u ? bits - 0x10000 : bits);
}

tables::movement_record movement_at(const unsigned char* file, std::size_t k) {
    // Record k starts 4k bytes in; the offset word follows two bytes after the lead.
    const unsigned char* at = file + movement_offset + k * movement_record_size;
    return {signed_word(at), signed_word(at + word_size)};
}

tables::palette_entry palette_at(const unsigned char* file, std::size_t k) {
    // Entry k starts at byte 40000 + 3k, so entry 2 starts at 40006.
    const unsigned char* at = file + palette_offset + k * palette_entry_size;
    return {at[0], at[byte_size], at[2 * byte_size]};
}

std::uint16_t random_at(const unsigned char* file, std::size_t k) {
    return unsigned_word(file + random_offset + k * random_value_size);
}

bool random_section_is_from(const unsigned char* file, std::uint16_t seed) {
    // The seed's stream is drawn again and compared value by value; the first mismatch stops it
    // with false.
    return random_stream(
        seed, [file](std::size_t k, std::uint16_t rval) { return random_at(file, k) == rval; });
}

}  // namespace datafile
