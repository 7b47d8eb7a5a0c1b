// Reading the plasma data file: the writers read backwards, item by item.
#pragma once

#include <cstddef>
#include <cstdint>

#include "datafile/layout.h"
#include "tables/movement.h"
#include "tables/palette.h"

namespace datafile {

// Reads the word at the start of two bytes, low byte first, as an unsigned value.
std::uint16_t unsigned_word(const unsigned char* bytes);

// Reads the word at the start of two bytes, low byte first, as a signed value.
std::int16_t signed_word(const unsigned char* bytes);

// The readers below take the bytes of a whole data file and the number k of an item.

// Movement record k: lead and offset.
tables::movement_record movement_at(const unsigned char* file, std::size_t k);

// Palette entry k: red, green and blue.
tables::palette_entry palette_at(const unsigned char* file, std::size_t k);

// Random value k, as it is stored: values above 32767 come out as they are.
std::uint16_t random_at(const unsigned char* file, std::size_t k);

// Whether the random section of a whole data file is the stream of seed.
bool random_section_is_from(const unsigned char* file, std::uint16_t seed);

}  // namespace datafile
