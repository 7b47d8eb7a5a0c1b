// The clock reading of the random phase, and the SOURCE_DATE_EPOCH that can pin it.
#include "app/clock.h"

#include <charconv>
#include <cstdio>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "text/printable.h"

namespace app {

namespace {

// The variable's value in UTF-8, or nothing when it is unset or empty.
const char* epoch_setting() {
    const char* text = platform::environment_value(epoch_variable);
    return text && *text ? text : nullptr;
}

// The length of the run of characters from c, before end, that a refusal shows as they are.
std::size_t shown_as_it_is(const char* c, const char* end) {
    std::size_t run = 0;
    while (c + run < end) {
        const std::size_t length =
            text::printable_length(c + run, static_cast<std::size_t>(end - c) - run);
        if (length == 0) break;
        run += length;
    }
    return run;
}

}  // namespace

std::optional<std::int64_t> parse_epoch(std::string_view text) {
    // from_chars takes exactly an optional '-' and digits, and flags a number out of range.
    std::int64_t seconds = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seconds, 10);
    if (error != std::errc() || stop != end) return std::nullopt;
    return seconds;
}

void print_epoch_refusal(std::string_view value, std::FILE* out) {
    std::fprintf(out, "yuxplasm: %s=\"", epoch_variable);
    const char* const end = value.data() + value.size();
    for (const char* c = value.data(); c < end;) {
        const std::size_t plain = shown_as_it_is(c, end);
        platform::write_utf8(out, c, plain);
        c += plain;
        if (c < end) std::fprintf(out, "\\x%02X", static_cast<unsigned char>(*c++));
    }
    std::fputs(
        "\" is not a whole number of seconds since 1970 (an optional '-' and the digits 0 to 9, "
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
