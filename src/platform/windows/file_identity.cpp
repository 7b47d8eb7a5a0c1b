// Telling whether two names are one file, on Windows: by volume and file index, or by the
// full long path, compared as Windows compares names, without regard to case.
#include "platform/file_identity.h"

#include <cerrno>

#include "wide_path.h"

namespace platform {

namespace {

// The long form of a full path: every 8.3 short name in the part that exists is replaced
// by its long name, and the part yet to be made is kept as it is.
std::wstring long_form(const std::wstring& full) {
    const std::wstring asked = any_length(full);
    const DWORD size = GetLongPathNameW(asked.c_str(), nullptr, 0);
    if (size > 0) {
        std::wstring long_name(size, L'\0');
        const DWORD length = GetLongPathNameW(asked.c_str(), long_name.data(), size);
        if (length > 0 && length < size) {
            long_name.resize(length);
            return long_name;
        }
    }
    const std::size_t last = full.find_last_of(L'\\');
    if (last == std::wstring::npos || last < 3 || last + 1 >= full.size()) return full;
    return long_form(full.substr(0, last)) + full.substr(last);
}

// Whether two names are equal as Windows file names are: letters compared without case.
bool same_name(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

int resolution_error(const std::string& path) {
    const std::wstring full = full_path(wide(path));
    if (full.empty()) return path.empty() ? ENOENT : EINVAL;
    if (is_device(full)) return 0;
    if (GetFileAttributesW(any_length(full).c_str()) != INVALID_FILE_ATTRIBUTES) return 0;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : errno_of(error);  // its folder exists
}

bool same_file(const std::string& a, const std::string& b) {
    const std::wstring full_a = full_path(wide(a));
    const std::wstring full_b = full_path(wide(b));
    if (full_a.empty() || full_b.empty()) return false;
    identity id_a, id_b;
    if (identity_of(full_a, id_a) && identity_of(full_b, id_b)) return id_a == id_b;
    return same_name(without_prefix(long_form(full_a)), without_prefix(long_form(full_b)));
}

}  // namespace platform
