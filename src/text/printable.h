// Which characters a line of the programs' text may show as they are.
#pragma once

#include <cstddef>

namespace text {

// The length of the character that starts text (size bytes, at least one) when a line may
// show it as it is: printable ASCII, or a well-formed UTF-8 sequence of a printable
// character (no overlong form, surrogate, C1 or bidirectional control, nothing past
// U+10FFFF). 0 for a byte to show escaped: a control character, a bidirectional control,
// which would reorder the line around it on screen, or a byte that is not UTF-8.
std::size_t printable_length(const char* text, std::size_t size);

}  // namespace text
