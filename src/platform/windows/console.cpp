// Setting up the console on Windows.
#include "platform/console.h"

#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace platform {

// The C library keeps descriptors 0, 1 and 2 for the console whether or not there is one,
// so none needs filling.
void prepare_console() {
    if (_isatty(_fileno(stdout))) std::setvbuf(stdout, nullptr, _IONBF, 0);
}

bool names_are_utf8() { return GetACP() == CP_UTF8; }

}  // namespace platform
