// Writing the plasma data file: a byte, a word, each section item by item, and the close.
#pragma once

#include <cstdint>
#include <cstdio>

#include "datafile/layout.h"
#include "platform/byte_output.h"

namespace datafile {

// Called with an item's counter before the item is computed and written: where a run shows
// its progress.
using item_hook = void (*)(std::uint32_t counter);

// Writes one byte unchanged. Every byte of the file goes through here: into a stream, or
// into memory at next, which moves on. The results are not checked one by one: the stream
// keeps its error flag, and close_written tests it once.
inline void put_byte(std::FILE* fp, std::uint8_t byte) { platform::put_byte_unlocked(fp, byte); }
inline void put_byte(unsigned char*& next, std::uint8_t byte) { *next++ = byte; }

// Writes the low 16 bits of a value as a two's complement word, low byte first.
template <typename Out>
void put_word(Out&& out, std::int32_t word) {
    const auto bits = static_cast<std::uint32_t>(word);
    put_byte(out, static_cast<std::uint8_t>(bits & 0xFFu));
    put_byte(out, static_cast<std::uint8_t>((bits >> 8) & 0xFFu));
}

// The movement section: 10000 records of lead, offset.
void write_movement(std::FILE* fp, item_hook before_each);

// The palette section: 1024 entries of red, green, blue.
void write_palette(std::FILE* fp, item_hook before_each);

// The random section: the 32768 values of the generator started at seed.
void write_random(std::FILE* fp, std::uint16_t seed, item_hook before_each);

// Flushes and closes a file written through the writers above; false when any write or
// the close itself failed, for then what is on disk is incomplete.
bool close_written(std::FILE* fp);

// The file's sections, in their order.
enum class section { movement, palette, random };

// What a run adds to writing the whole file: its progress display, told each section's start
// and each item's counter before the item is computed, and its clock, read for the random
// section's seed after the palette's last entry and before the random section begins. Any
// may be left out.
struct run_hooks {
    void (*section_begins)(section) = nullptr;
    void (*before_item)(section, std::uint32_t counter) = nullptr;
    std::uint16_t (*read_seed)() = nullptr;  // when set, the seed given is not used
};

// Writes the whole file to fp, movement, palette and the random section of seed, and closes
// it; false when any write or the close failed, for then the file is incomplete.
bool write_file(std::FILE* fp, std::uint16_t seed, const run_hooks& hooks = {});

// The same file in memory: its 108608 bytes from bytes on.
void write_file(unsigned char* bytes, std::uint16_t seed);

}  // namespace datafile
