// The environment on Windows: the wide-character one, converted to UTF-8.
#include "platform/environment.h"

#include <cstdlib>
#include <forward_list>
#include <string>

#include "platform/windows/wide_path.h"

namespace platform {

// The narrow environment holds each value in the ANSI code page, which turns a character it
// lacks into a look-alike or '?'; the wide one holds the value as it was set.
const char* environment_value(const char* name) {
    static std::forward_list<std::string> values;  // each kept for the rest of the run
    const wchar_t* value = _wgetenv(wide(name).c_str());
    if (!value) return nullptr;
    values.push_front(utf8(value));
    return values.front().c_str();
}

}  // namespace platform
