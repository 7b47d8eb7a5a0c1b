// Text built from a printf pattern.
#include "inspect/format.h"

#include <cstdarg>
#include <cstdio>

namespace inspect {

std::string format(const char* pattern, ...) {
    char text[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

}  // namespace inspect
