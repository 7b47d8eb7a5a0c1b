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

// Appends text to out, a buffer of size bytes, at used: as much as fits, always ended by a
// NUL where there is room for one. Returns the length the whole text adds.
std::size_t put(char* out, std::size_t size, std::size_t used, const char* text) {
    const std::size_t length = std::strlen(text);
    if (used < size) {
        const std::size_t room = size - used - 1;
        const std::size_t copied = length < room ? length : room;
        std::memcpy(out + used, text, copied);
        out[used + copied] = '\0';
    }
    return length;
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

std::size_t format_epoch_refusal(const char* text, char* out, std::size_t size) {
    std::size_t used = put(out, size, 0, "yuxplasm: ");
    used += put(out, size, used, epoch_variable);
    used += put(out, size, used, "=\"");
    // The value as one line: bytes outside printable ASCII as \xNN.
    for (const char* c = text; *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        char shown[5] = {*c, '\0'};
        if (byte < 0x20 || byte >= 0x7F) std::snprintf(shown, sizeof shown, "\\x%02X", byte);
        used += put(out, size, used, shown);
    }
    used += put(out, size, used,
                "\" is not a whole number of seconds since 1970 (an optional '-' and decimal "
                "digits, within a 64-bit time_t)\n");
    return used;
}

bool refuse_malformed_epoch(std::FILE* refusals) {
    const char* text = epoch_setting();
    if (!text || parse_epoch(text)) return false;
    if (!refusals) return true;
    // Measured first, then written: the value can be as long as the environment allows.
    const std::size_t length = format_epoch_refusal(text, nullptr, 0);
    if (char* line = static_cast<char*>(std::malloc(length + 1))) {
        format_epoch_refusal(text, line, length + 1);
        std::fputs(line, refusals);
        std::free(line);
    }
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
