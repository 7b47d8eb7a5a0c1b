// The inspector's text and the system: its arguments and its console in UTF-8, whatever the
// code page, one implementation per platform.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The arguments the program was started with, its name first, in UTF-8: on POSIX systems
// argv's bytes as they are; on Windows the wide-character command line converted, so that a
// name outside the code page, such as a Cyrillic or Japanese one, comes through whole.
std::vector<std::string> utf8_arguments(int argc, char** argv);

// Makes a console show the UTF-8 text the program prints, names included: on Windows the
// console's output code page is UTF-8 for the run, and set back when the program ends; a
// POSIX terminal takes the bytes as they are. Output sent to a file or a pipe is UTF-8 on
// every system.
void show_utf8_on_console();

}  // namespace platform
