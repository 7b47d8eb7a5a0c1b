// Names for the wide-character API, and its errors as errno values, on Windows.
#include "platform/windows/wide_path.h"

#include <cerrno>

namespace platform {

std::wstring wide(const std::string& name) {
    if (name.empty()) return L"";
    const int size = static_cast<int>(name.size());
    // Asked first with no buffer, the call returns the UTF-16 length needed; MB_ERR_INVALID_CHARS
    // makes any invalid UTF-8 byte fail the whole call, so such a name comes back empty.
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, nullptr, 0);
    if (length <= 0) return L"";
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, text.data(), length);
    return text;
}

std::string utf8(const std::wstring& name) {
    if (name.empty()) return "";
    const int size = static_cast<int>(name.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, name.data(), size, nullptr, 0, nullptr, nullptr);
    // A failed size query gives an empty string rather than a negative size.
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

std::wstring full_path(const std::wstring& name) {
    if (name.empty()) return L"";
    // The first call tells the size the path needs, its terminating zero included.
    DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (size == 0) return L"";
    std::wstring full(size, L'\0');
    size = GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
    // A result at or above the buffer's size is the size a larger buffer would need, not a length,
    // so it counts as a failure.
    if (size == 0 || size >= full.size()) return L"";
    full.resize(size);
    return full;
}

// rfind from position 0 matches only at the start, so this is a prefix test.
bool is_device(const std::wstring& full) { return full.rfind(L"\\\\.\\", 0) == 0; }

std::wstring any_length(const std::wstring& full) {
    const bool prefixed = full.rfind(L"\\\\?\\", 0) == 0 || is_device(full);
    // Folders have the lower limit: room is kept for an 8.3 name inside them.
    if (prefixed || full.size() < MAX_PATH - 12) return full;
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share
    return L"\\\\?\\" + full;
}

std::wstring without_prefix(const std::wstring& full) {
    if (full.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + full.substr(8);
    if (full.rfind(L"\\\\?\\", 0) == 0) return full.substr(4);
    return full;
}

int errno_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_SHARING_VIOLATION:  // another program holds the file open
        case ERROR_LOCK_VIOLATION:
            return EBUSY;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
            return EINVAL;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        // Any code not listed above is reported as EIO.
        default:
            return EIO;
    }
}

}  // namespace platform
