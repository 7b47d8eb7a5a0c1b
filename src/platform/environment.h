// The program's environment in UTF-8, one implementation per platform.
#pragma once

namespace platform {

// The value of the environment variable name in UTF-8, or null when it is not set: on POSIX
// systems its bytes as they are; on Windows the wide-character environment converted, so
// that a character outside the code page comes through as itself, never as the look-alike
// the code page would put in its place (a fullwidth digit as an ASCII one). The text stays
// valid for the rest of the run.
const char* environment_value(const char* name);

}  // namespace platform
