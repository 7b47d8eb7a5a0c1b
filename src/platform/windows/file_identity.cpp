// Files' identities on Windows: volume serial number and file index, by
// GetFileInformationByHandle.
#include "platform/windows/name_identity.h"

#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

#include <cstdint>

#include "platform/windows/wide_path.h"

namespace platform {

namespace {

// A file on a disk is told from every other by its volume's serial number and its index
// there; a console or a pipe has no such identity.
file_identity identity_of_handle(HANDLE file) noexcept {
    file_identity id;
    if (file == INVALID_HANDLE_VALUE || file == nullptr) return id;
    const DWORD type = GetFileType(file);
    id.character_device = type == FILE_TYPE_CHAR;
    BY_HANDLE_FILE_INFORMATION info{};
    if (type != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)) return id;
    id.known = true;
    id.volume = info.dwVolumeSerialNumber;
    id.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return id;
}

}  // namespace

// No access is asked for: the file is opened only to ask who it is. Folders need the flag.
file_identity identity_at(const std::wstring& name) noexcept {
    const HANDLE file =
        CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const file_identity id = identity_of_handle(file);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return id;
}

file_identity identity_of(std::FILE* stream) noexcept {
    return identity_of_handle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
}

// A name in UTF-8; unknown when it is not UTF-8.
file_identity identity_of(const char* path) noexcept {
    const std::wstring name = wide(path);
    return name.empty() ? file_identity{} : identity_at(name);
}

}  // namespace platform
