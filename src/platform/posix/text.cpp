// The inspector's text on POSIX systems: names are bytes, passed on as they are.
#include "platform/text.h"

namespace platform {

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace platform
