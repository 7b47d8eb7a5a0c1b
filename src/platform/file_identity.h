// Telling whether two names are one file.
#pragma once

#include <string>

namespace platform {

// Whether two paths name the same file: the same existing file by any names, or the same
// place for a file yet to be made.
bool same_file(const std::string& a, const std::string& b);

}  // namespace platform
