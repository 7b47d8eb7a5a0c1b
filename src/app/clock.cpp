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

// The value as one line: bytes outside printable ASCII as \xNN.
std::string printable(const char* text) {
    std::string shown;
    for (const char* c = text; *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += static_cast<char>(byte);
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            shown += escape;
        }
    }
    return shown;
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

std::string epoch_refusal(const char* text) {
    if (parse_epoch(text)) return "";
    return std::string("yuxplasm: ") + epoch_variable + "=\"" + printable(text) +
           "\" is not a whole number of seconds since 1970 (an optional '-' and decimal "
           "digits, within a 64-bit time_t)\n";
}

bool refuse_malformed_epoch() {
    const char* text = epoch_setting();
    if (!text || parse_epoch(text)) return false;
    std::fputs(epoch_refusal(text).c_str(), stderr);
    return true;
}

std::int64_t clock_reading() {
    const char* text = epoch_setting();
    const std::optional<std::int64_t> pinned = text ? parse_epoch(text) : std::nullopt;
    return pinned ? *pinned : platform::seconds_now();
}

}  // namespace app
