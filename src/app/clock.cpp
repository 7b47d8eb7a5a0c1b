// The clock reading of the random phase, and the SOURCE_DATE_EPOCH that can pin it.
#include "app/clock.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace app {

namespace {

// The variable's value, or nothing when it is unset or empty.
const char* epoch_setting() {
    const char* text = std::getenv(epoch_variable);
    return text && *text ? text : nullptr;
}

// Prints the value on one line: bytes outside printable ASCII as \xNN.
void print_printable(std::FILE* out, const char* text) {
    for (const char* c = text; *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte >= 0x20 && byte < 0x7F)
            std::fputc(byte, out);
        else
            std::fprintf(out, "\\x%02X", byte);
    }
}

}  // namespace

std::optional<std::time_t> parse_epoch(const char* text) {
    // from_chars takes exactly an optional '-' and digits, and flags a number out of range.
    std::int64_t seconds = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, seconds, 10);
    if (error != std::errc() || stop != end) return std::nullopt;
    return static_cast<std::time_t>(seconds);
}

bool refuse_malformed_epoch() {
    const char* text = epoch_setting();
    if (!text || parse_epoch(text)) return false;
    std::fprintf(stderr, "yuxplasm: %s=\"", epoch_variable);
    print_printable(stderr, text);
    std::fputs("\" is not a whole number of seconds since 1970 (an optional '-' and decimal "
               "digits, within a 64-bit time_t)\n",
               stderr);
    return true;
}

std::time_t clock_reading() {
    // The clock and SOURCE_DATE_EPOCH go past 2038 only with a 64-bit time_t, which 32-bit
    // Linux gives with _TIME_BITS=64.
    static_assert(sizeof(std::time_t) >= sizeof(std::int64_t), "time_t must have 64 bits");
    const char* text = epoch_setting();
    const std::optional<std::time_t> pinned = text ? parse_epoch(text) : std::nullopt;
    return pinned ? *pinned : std::time(nullptr);
}

}  // namespace app
