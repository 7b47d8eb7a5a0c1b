// Setting up the console on Windows.
#include "platform/console.h"

#include <io.h>

#include <cstdio>

namespace platform {

// The C library keeps descriptors 0, 1 and 2 for the console whether or not there is one,
// so none needs filling.
void prepare_console() {
    if (_isatty(_fileno(stdout))) std::setvbuf(stdout, nullptr, _IONBF, 0);
}

}  // namespace platform
