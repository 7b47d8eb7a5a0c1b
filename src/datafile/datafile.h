// The plasma data file: its name, its layout, the two writers that put bytes into it and the
// readers that take its items back out.
//
//   section    offset  length  items                          item
//   movement        0   40000  10000 movement records        lead, offset: signed words
//   palette     40000    3072   1024 palette entries         red, green, blue: bytes 0..62
//   random      43072   65536  32768 random values           rval: word 0..32767
//
// No header, no padding, no trailer. A word is 16 bits, low byte first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tables/movement.h"
#include "tables/palette.h"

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

constexpr std::size_t movement_offset = 0;
constexpr std::size_t movement_length = movement_records * movement_record_size;
constexpr std::size_t palette_offset = movement_offset + movement_length;
constexpr std::size_t palette_length = palette_entries * palette_entry_size;
constexpr std::size_t random_offset = palette_offset + palette_length;
constexpr std::size_t random_length = random_values * random_value_size;
constexpr std::size_t file_size = random_offset + random_length;

static_assert(palette_offset == 40000 && random_offset == 43072 && file_size == 108608,
              "the layout is fixed: readers of the file depend on every offset");

// Writes one byte unchanged. Every byte of the file goes through here. The results are not
// checked one by one: the stream keeps its error flag, and the run tests it once when it
// closes the file. The stream has one writer, so it is not locked for each byte.
inline void put_byte(std::FILE* fp, std::uint8_t byte) {
#if defined(_WIN32)
    _putc_nolock(byte, fp);
#elif defined(_POSIX_C_SOURCE) || defined(__unix__) || defined(__APPLE__)
    putc_unlocked(byte, fp);
#else
    std::putc(byte, fp);
#endif
}

// Writes the low 16 bits of a value as a two's complement word, low byte first.
inline void put_word(std::FILE* fp, std::int32_t word) {
    const auto bits = static_cast<std::uint32_t>(word);
    put_byte(fp, static_cast<std::uint8_t>(bits & 0xFFu));
    put_byte(fp, static_cast<std::uint8_t>((bits >> 8) & 0xFFu));
}

// Opens a file for a new run's data: creates it when missing, waits for an exclusive lock
// on it so that overlapping runs take turns, and only then empties it. The lock holds
// until the file is closed. nullptr when the file cannot be opened or emptied; it is then
// left as it was. A device is written as it is, and where the file system cannot lock, the
// run goes on without the lock.
std::FILE* create_locked(const char* path);

// Waits for a lock on a whole open file, exclusive for a writer or shared for a reader,
// held until the file is closed. Where the file system cannot lock, goes on without one.
void lock(int fd, bool exclusive);

// Flushes and closes a file written through the writers above; false when any write or
// the close itself failed, for then what is on disk is incomplete.
bool close_written(std::FILE* fp);

// The readers below take the bytes of a whole data file and the number k of an item.

// Movement record k: lead and offset.
tables::movement_record movement_at(const unsigned char* file, std::size_t k);

// Palette entry k: red, green and blue.
tables::palette_entry palette_at(const unsigned char* file, std::size_t k);

// Random value k, as it is stored: values above 32767 come out as they are.
std::uint16_t random_at(const unsigned char* file, std::size_t k);

// Reads the word at the start of two bytes, low byte first, as a signed value.
std::int16_t signed_word(const unsigned char* bytes);

// Reads the word at the start of two bytes, low byte first, as an unsigned value.
std::uint16_t unsigned_word(const unsigned char* bytes);

}  // namespace datafile
