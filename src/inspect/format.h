// Text built from a printf pattern, for the inspector's reports.
#pragma once

#include <string>

namespace inspect {

// The patterns of the printf the C++ library picks: with MinGW-w64, its own (the GNU C
// library's patterns), not Windows' C runtime's, which plain "printf" would check against.
#ifdef __MINGW_PRINTF_FORMAT
#define YUXPLASM_PRINTF __MINGW_PRINTF_FORMAT
#else
#define YUXPLASM_PRINTF printf
#endif

// The text printf would print for pattern and its arguments, up to 511 characters; the
// compiler checks the arguments against the pattern.
[[gnu::format(YUXPLASM_PRINTF, 1, 2)]] std::string format(const char* pattern, ...);

}  // namespace inspect
