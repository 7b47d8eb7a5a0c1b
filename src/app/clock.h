// The clock reading of the random phase: the system clock, or SOURCE_DATE_EPOCH when set.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

namespace app {

// The reproducible-builds convention: a build that sets this variable pins the clock.
constexpr const char* epoch_variable = "SOURCE_DATE_EPOCH";

// The second a SOURCE_DATE_EPOCH text names, taken whole: an optional '-' and one or more
// ASCII decimal digits, within 64 bits. Nothing for any other text (spaces, '+', fractions,
// hex, trailing characters, a NUL, out of range, digits or minus signs of other scripts).
std::optional<std::int64_t> parse_epoch(std::string_view text);

// Prints to out the line, line feed included, that refuses a SOURCE_DATE_EPOCH value
// parse_epoch cannot read: it names the variable and the value as given, in UTF-8, but for
// control characters, bidirectional controls and bytes that are not UTF-8, shown as \xNN so
// that the value stays on one line and reads in its order.
void print_epoch_refusal(std::string_view value, std::FILE* out);

// Whether SOURCE_DATE_EPOCH is set, not empty and malformed; if so, one line on refusals
// names the variable and its value (nothing is written when refusals is null).
bool refuse_malformed_epoch(std::FILE* refusals);

// The second SOURCE_DATE_EPOCH pins the clock to, when it is set, not empty and well-formed.
std::optional<std::int64_t> pinned_epoch();

// The second the random phase seeds from: pinned when there is one, the current time otherwise.
std::int64_t clock_reading(std::optional<std::int64_t> pinned);

}  // namespace app
