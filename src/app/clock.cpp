// The clock reading of the random phase, and the SOURCE_DATE_EPOCH that can pin it.
#include "app/clock.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"

namespace app {

namespace {

// The variable's value, or nothing when it is unset or empty.
const char* epoch_setting() {
    const char* text = std::getenv(epoch_variable);
    return text && *text ? text : nullptr;
}

// Whether a byte of a refused value shows as itself: printable ASCII.
bool shows_as_itself(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x7F;
}

}  // namespace

std::optional<std::int64_t> parse_epoch(const char* text) {
    // from_chars takes exactly an optional '-' and digits, and flags a number out of range.
    std::int64_t seconds = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, seconds, 10);
    if (error != std::errc() || stop != end) return std::nullopt;
    return seconds;
}

void print_epoch_refusal(const char* text, std::FILE* out) {
    std::fprintf(out, "yuxplasm: %s=\"", epoch_variable);
    for (const char* c = text; *c;) {
        std::size_t plain = 0;
        while (shows_as_itself(c[plain])) ++plain;
        std::fwrite(c, 1, plain, out);
        c += plain;
        if (*c) std::fprintf(out, "\\x%02X", static_cast<unsigned char>(*c++));
    }
    std::fputs(
        "\" is not a whole number of seconds since 1970 (an optional '-' and decimal digits, "
        "within a 64-bit time_t)\n",
        out);
}

bool refuse_malformed_epoch(std::FILE* refusals) {
    const char* text = epoch_setting();
    if (!text || parse_epoch(text)) return false;
    if (refusals) print_epoch_refusal(text, refusals);
    return true;
}

std::optional<std::int64_t> pinned_epoch() {
    const char* text = epoch_setting();
    return text ? parse_epoch(text) : std::nullopt;
}

std::int64_t clock_reading(std::optional<std::int64_t> pinned) {
    return pinned ? *pinned : platform::seconds_now();
}

}  // namespace app
