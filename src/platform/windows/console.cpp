// Setting up the console on Windows.
#include "platform/console.h"

#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

// The C library may turn the bytes it writes to a console into characters by a code page of
// its own (Wine's does, by the ANSI one), so a console gets the characters themselves.
bool write_utf8(std::FILE* out, const char* text, std::size_t size) {
    const auto console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
    DWORD mode = 0;
    if (size == 0 || !GetConsoleMode(console, &mode))
        return std::fwrite(text, 1, size, out) == size;
    const int bytes = static_cast<int>(size);
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, bytes, nullptr, 0);
    std::wstring characters(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, bytes, characters.data(), length);
    std::fflush(out);  // what the C library holds goes first
    DWORD written = 0;
    return WriteConsoleW(console, characters.data(), static_cast<DWORD>(length), &written,
                         nullptr) &&
           written == static_cast<DWORD>(length);
}

}  // namespace platform
