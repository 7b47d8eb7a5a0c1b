// Setting up the console on Windows.
#include "platform/console.h"

#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

UINT code_page_before = 0;

void restore_code_page() { SetConsoleOutputCP(code_page_before); }

}  // namespace

// The C library keeps descriptors 0, 1 and 2 for the console whether or not there is one,
// so none needs filling.
void prepare_console() {
    if (_isatty(_fileno(stdout))) std::setvbuf(stdout, nullptr, _IONBF, 0);
}

// The code page belongs to the console, which outlives the program: it is set back at exit.
void show_utf8_on_console() {
    code_page_before = GetConsoleOutputCP();  // 0 without a console
    if (code_page_before == 0 || code_page_before == CP_UTF8) return;
    if (SetConsoleOutputCP(CP_UTF8)) std::atexit(restore_code_page);
}

}  // namespace platform
