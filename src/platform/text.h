// The inspector's arguments in UTF-8, whatever the code page, one implementation per
// platform.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The arguments the program was started with, its name first, in UTF-8: on POSIX systems
// argv's bytes as they are; on Windows the wide-character command line converted, so that a
// name outside the code page, such as a Cyrillic or Japanese one, comes through whole.
std::vector<std::string> utf8_arguments(int argc, char** argv);

}  // namespace platform
