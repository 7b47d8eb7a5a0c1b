// Names as the inspector's reports and messages show them.
#pragma once

#include <string>

namespace inspect {

// A name as a line of a report or a message may hold it: unchanged when it is plain text;
// otherwise, when it holds a control character, a bidirectional control or bytes that are
// not UTF-8 (names are UTF-8 on every system: Windows' come converted from its wide
// characters), quoted for a POSIX shell as GNU ls quotes it, such as
// 'bad'$'\n''name', so that no name can end a line or write one of its own.
std::string quoted(const std::string& name);

}  // namespace inspect
