// The inspector's arguments on Windows: the wide-character command line.
#include "platform/text.h"

#include "platform/windows/wide_path.h"
// after windows.h
#include <shellapi.h>

namespace platform {

// The C library's argv holds the arguments in the ANSI code page, where a character outside
// it is lost; the wide command line keeps every one. CommandLineToArgvW splits it by the same
// rules for spaces, quotes and backslashes; only doubled quotes inside quotes ("a""b") are
// read differently by some C runtimes.
std::vector<std::string> utf8_arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide_args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide_args) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> args;
    for (int k = 0; k < count; ++k) args.push_back(utf8(wide_args[k]));
    LocalFree(wide_args);
    return args;
}

}  // namespace platform
