// Printable characters of UTF-8 text, for the lines the programs print.
#include "text/printable.h"

namespace text {

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// The bidirectional controls U+202A to U+202E and U+2066 to U+2069, as E2 80 AA..AE and
// E2 81 A6..A9.
bool is_bidirectional_control(const unsigned char* c) {
    return c[0] == 0xE2 && ((c[1] == 0x80 && c[2] >= 0xAA && c[2] <= 0xAE) ||
                            (c[1] == 0x81 && c[2] >= 0xA6 && c[2] <= 0xA9));
}

}  // namespace

std::size_t printable_length(const char* text, std::size_t size) {
    const auto* c = reinterpret_cast<const unsigned char*>(text);
    const unsigned char lead = c[0];
    if (lead < 0x80) return is_control(lead) ? 0 : 1;
    // The second byte's range depends on the lead: it rules out the forms that are not allowed.
    unsigned char low = 0x80, high = 0xBF;
    std::size_t length = 0;
    if (lead == 0xC2) {
        low = 0xA0;  // C2 80..9F are the C1 controls
        length = 2;
    } else if (lead >= 0xC3 && lead <= 0xDF) {
        length = 2;
    } else if (lead == 0xE0) {
        low = 0xA0;
        length = 3;
    } else if (lead == 0xED) {
        high = 0x9F;  // no surrogates
        length = 3;
    } else if (lead >= 0xE1 && lead <= 0xEF) {
        length = 3;
    } else if (lead == 0xF0) {
        low = 0x90;
        length = 4;
    } else if (lead == 0xF4) {
        high = 0x8F;
        length = 4;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
        length = 4;
    } else {
        return 0;
    }
    if (size < length || c[1] < low || c[1] > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (!is_continuation(c[k])) return 0;
    return length == 3 && is_bidirectional_control(c) ? 0 : length;
}

}  // namespace text
