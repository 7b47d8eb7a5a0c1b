// The inspector's text on Windows: the wide-character command line and a UTF-8 console.
#include "platform/text.h"

#include <cstdlib>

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

namespace {

UINT code_page_before = 0;

void restore_code_page() { SetConsoleOutputCP(code_page_before); }

}  // namespace

// The code page belongs to the console, which outlives the program: it is set back at exit.
void show_utf8_on_console() {
    code_page_before = GetConsoleOutputCP();  // 0 without a console
    if (code_page_before == 0 || code_page_before == CP_UTF8) return;
    if (SetConsoleOutputCP(CP_UTF8)) std::atexit(restore_code_page);
}

}  // namespace platform
