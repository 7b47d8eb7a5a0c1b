// Data files damaged in chosen ways, and what the inspector's report must say of each.
#include "damaged_files.h"

#include <random>
#include <utility>

#include "datafile/layout.h"

namespace {

using bytes = std::vector<unsigned char>;

// Stores value as a little-endian 16-bit word at byte at. A negative value keeps its two's
// complement: -14 becomes F2 FF. 0x8000 becomes 00 80, which reads back as 32768.
void set_word(bytes& b, std::size_t at, int value) {
    b[at] = static_cast<unsigned char>(value & 0xFF);
    b[at + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

// The byte where random value 32767, the last, begins. With the random section at byte 43072 (the
// offset the expected texts give for value 0), that is 43072 + 65534 = 108606.
constexpr std::size_t last_value = datafile::random_offset + 2 * 32767;

}  // namespace

// Each entry holds a name, a change made to a copy of the valid bytes, the letters of the sections
// it damages (m movement, p palette, r random, as its texts show), and pieces of text the report
// must hold.
const std::vector<damaged_file>& damaged_files() {
    // A function-local static is built once, on the first call, so every caller shares the same
    // vector.
    static const std::vector<damaged_file> files = {
        {"empty",
         [](bytes& b) { b.clear(); },
         "",
         {"0 bytes, but a data file is exactly 108608 bytes"}},
        {"truncated", [](bytes& b) { b.pop_back(); }, "", {"108607 bytes"}},
        {"one_byte_too_long", [](bytes& b) { b.push_back(0); }, "", {"108609 bytes"}},
        {"movement_first_lead",
         [](bytes& b) { set_word(b, 0, 321); },
         "m",
         {"movement section: 1 of 10000 records differ; first: record 0, lead at byte 0: "
          "expected 16119, found 321\n"}},
        {"movement_offset",
         [](bytes& b) { set_word(b, 15 * 4 + 2, -14); },
         "m",
         {"movement section: 1 of 10000 records differ; first: record 15, offset at byte 62: "
          "expected -13, found -14\n"}},
        {"movement_last_offset",
         [](bytes& b) { set_word(b, 9999 * 4 + 2, 0); },
         "m",
         {"movement section: 1 of 10000 records differ; first: record 9999, offset at byte "
          "39998: expected -9329, found 0\n"}},
        // Both fields of one record: the lead is named, it comes first.
        {"movement_lead_and_offset",
         [](bytes& b) {
             // A record is four bytes, lead then offset. Record 0's lead is at byte 0 and its
             // offset at byte 2.
             set_word(b, 0, 321);
             set_word(b, 2, -14);
         },
         "m",
         {"movement section: 1 of 10000 records differ; first: record 0, lead at byte 0: "
          "expected 16119, found 321\n"}},
        {"movement_lead",
         [](bytes& b) {
             // The lead of record 9999, at byte 39996, is damaged first. The offset of record
             // 9998, at byte 39994, is damaged after it. The expected text still names record
             // 9998, since records are compared in file order, not in the order of damage.
             set_word(b, 9999 * 4, 0);
             set_word(b, 9998 * 4 + 2, 1);
         },
         "m",
         {"movement section: 2 of 10000 records differ; first: record 9998, offset at byte "
          "39994:"}},
        {"palette_first_red",
         [](bytes& b) { b[datafile::palette_offset] = 0; },
         "p",
         {"palette section: 1 of 1024 entries differ; first: entry 0, red at byte 40000: "
          "expected 31, found 0\n"}},
        {"palette_63",
         [](bytes& b) { b[datafile::palette_offset + 100 * 3] = 63; },
         "p",
         {"palette section: 1 of 1024 entries differ; first: entry 100, red at byte 40300: "
          "expected 19, found 63\n"}},
        {"palette_green",
         [](bytes& b) { b[datafile::palette_offset + 100 * 3 + 1] = 62; },
         "p",
         {"palette section: 1 of 1024 entries differ; first: entry 100, green at byte 40301: "
          "expected 22, found 62\n"}},
        // Two components of one entry: the first of them is named.
        {"palette_green_and_blue",
         [](bytes& b) {
             // An entry is three bytes, red, green and blue. Entry 100 starts at 40000 + 300, so
             // green is byte 40301.
             b[datafile::palette_offset + 100 * 3 + 1] = 62;
             b[datafile::palette_offset + 100 * 3 + 2] = 0;
         },
         "p",
         {"palette section: 1 of 1024 entries differ; first: entry 100, green at byte 40301: "
          "expected 22, found 62\n"}},
        {"palette_last_blue",
         [](bytes& b) { b[datafile::palette_offset + 1023 * 3 + 2] = 0; },
         "p",
         {"palette section: 1 of 1024 entries differ; first: entry 1023, blue at byte 43071: "
          "expected 28, found 0\n"}},
        {"random_first_value",
         [](bytes& b) { b[datafile::random_offset] ^= 1; },
         "r",
         {"random section: value 0 at byte 43072 is ", "(32767 of 32768 values from seed ",
          "to write its random block again: SOURCE_DATE_EPOCH="}},
        {"random_last_value",
         [](bytes& b) { b[last_value] ^= 1; },
         "r",
         {"random section: value 32767 at byte 108606 is ", "(32767 of 32768 values from seed "}},
        {"random_half_shifted",
         [](bytes& b) {
             // Flips bit 0 of the low byte of every second value. That changes 16384 of 32768
             // values, exactly half, which is too few matches for any seed to be named. Every
             // value stays within 15 bits, so none is reported above 32767.
             for (std::size_t at = datafile::random_offset; at < b.size(); at += 4) b[at] ^= 1;
         },
         "r",
         {"random section: values in range, but no seed from 0 to 65535 produces them\n"}},
        {"random_top_bit",
         [](bytes& b) { b[datafile::random_offset + 2 * 5 + 1] |= 0x80; },
         "r",
         {"random section: 1 of 32768 values above 32767; first: value 5 at byte 43082 is",
          "random section: value 5 at byte 43082 is ", "(32767 of 32768 values from seed ",
          "to write its random block again: SOURCE_DATE_EPOCH="}},
        {"random_last_above_32767",
         [](bytes& b) { set_word(b, last_value, 0x8000); },
         "r",
         {"random section: 1 of 32768 values above 32767; first: value 32767 at byte 108606 is "
          "32768\n",
          "random section: value 32767 at byte 108606 is 32768 where seed ",
          "(32767 of 32768 values from seed "}},
        {"random_reordered",
         [](bytes& b) {
             // Swapping the byte pairs at offsets 100 to 103 exchanges values 50 and 51. Both then
             // differ from the stream, hence 32766 of 32768, and the first is value 50 at byte
             // 43172.
             std::swap(b[datafile::random_offset + 100], b[datafile::random_offset + 102]);
             std::swap(b[datafile::random_offset + 101], b[datafile::random_offset + 103]);
         },
         "r",
         {"random section: value 50 at byte 43172 is ", "(32766 of 32768 values from seed "}},
        {"random_bytes",
         [](bytes& b) {
             // A fixed seed makes the noise the same on every run, so the expected texts hold each
             // time. The size is unchanged, so all three sections are checked.
             std::mt19937 noise(2024);
             for (auto& x : b) x = static_cast<unsigned char>(noise());
         },
         "mpr",
         {"records differ", "entries differ", "values above 32767"}},
    };
    // The reference stays valid for the whole program, since it names the static.
    return files;
}
