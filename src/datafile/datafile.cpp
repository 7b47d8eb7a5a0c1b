// The byte and word writers of the plasma data file, and the word readers that undo them.
#include "datafile/datafile.h"

namespace datafile {

// Every byte of the file goes through here. The results are not checked one by one:
// the stream keeps its error flag, and the run tests it once when it closes the file.
void put_byte(std::FILE* fp, std::uint8_t byte) {
    std::putc(byte, fp);
}

void put_word(std::FILE* fp, std::int32_t word) {
    auto bits = static_cast<std::uint32_t>(word);
    put_byte(fp, static_cast<std::uint8_t>(bits & 0xFFu));
    put_byte(fp, static_cast<std::uint8_t>((bits >> 8) & 0xFFu));
}

std::uint16_t unsigned_word(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::int16_t signed_word(const unsigned char* bytes) {
    std::uint16_t bits = unsigned_word(bytes);
    return static_cast<std::int16_t>(bits >= 0x8000u ? bits - 0x10000 : bits);
}

}  // namespace datafile
