// The inspector's text on POSIX systems: names are bytes, passed on as they are.
#include "platform/text.h"

namespace platform {

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

// A terminal shows the bytes in its own locale's encoding; nothing is set.
void show_utf8_on_console() {}

}  // namespace platform
