// Text built from a printf pattern, for the inspector's reports.
#pragma once

#include <string>

namespace inspect {

// The text printf would print for pattern and its arguments, up to 511 characters.
std::string format(const char* pattern, ...);

}  // namespace inspect
