// What the Windows platform files share: names as the wide-character API takes them, and
// the API's errors as errno values.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace platform {

// A name as the programs hold it, in UTF-8 (their arguments come converted from the wide
// command line), in UTF-16 for the wide-character API; empty when it is not UTF-8.
std::wstring wide(const std::string& name);

// A UTF-16 name in UTF-8, which keeps every character.
std::string utf8(const std::wstring& name);

// The absolute form of a name: '/' made '\', "." and ".." resolved, trailing dots and
// blanks dropped, and a device name such as NUL made \\.\NUL. Empty when it cannot be had.
std::wstring full_path(const std::wstring& name);

// Whether a full path names a device (\\.\NUL, \\.\CON, a named pipe) rather than a file.
bool is_device(const std::wstring& full);

// A full path that the file functions take at any length: \\?\ before one that is too long
// for the old limit of MAX_PATH characters.
std::wstring any_length(const std::wstring& full);

// A full path without the \\?\ of any_length, for comparing it with others.
std::wstring without_prefix(const std::wstring& full);

// The errno value nearest to a Windows error code.
int errno_of(DWORD error);

}  // namespace platform
