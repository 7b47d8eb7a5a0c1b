// The environment on POSIX systems: getenv(3), whose bytes are the value as it was set.
#include "platform/environment.h"

#include <cstdlib>

namespace platform {

const char* environment_value(const char* name) { return std::getenv(name); }

}  // namespace platform
