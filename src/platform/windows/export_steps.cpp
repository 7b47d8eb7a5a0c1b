// Putting an export in its place on Windows: a temporary file beside the target, which then
// takes its place with MoveFileExW; the program's own output through its descriptor.
#include "platform/export_place.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cwchar>

#include "platform/export_stream.h"
#include "wide_path.h"

namespace platform {

namespace {

// The longest name a folder entry may have, in UTF-16 units.
constexpr std::size_t longest_name = 255;

int write_directly(const std::wstring& name, const std::function<bool(std::FILE*)>& write) {
    std::FILE* out = _wfopen(name.c_str(), L"wb");
    if (!out) return errno;
    return write_then_close(out, write);
}

// Standard output or error when the file is one of them, else nullptr.
std::FILE* console_stream(const identity& file) {
    identity console;
    if (identity_of(GetStdHandle(STD_OUTPUT_HANDLE), console) && console == file) return stdout;
    if (identity_of(GetStdHandle(STD_ERROR_HANDLE), console) && console == file) return stderr;
    return nullptr;
}

// A copy of the descriptor shares its place in the file and its way of writing (appending or
// not) with the one the shell opened. The copy is in binary mode, as every export is, while
// the console stays in text mode; only the copy is closed.
int write_through(std::FILE* console, const std::function<bool(std::FILE*)>& write) {
    if (std::fflush(console) != 0) return errno;
    const int fd = _dup(_fileno(console));
    if (fd < 0) return errno;
    _setmode(fd, _O_BINARY);
    return write_to_descriptor(fd, write);
}

// Sets whether the file of an open handle goes when its last handle is closed.
bool delete_on_close(HANDLE file, bool deleted) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// The name of a temporary file beside target: a dot, the target's name and six characters
// that differ from try to try; or, where that name would be too long for the folder, a
// dot and the six characters alone.
std::wstring temporary_name(const std::wstring& target, unsigned attempt) {
    const std::size_t folder_end = target.find_last_of(L'\\') + 1;
    const std::wstring name = target.substr(folder_end);
    wchar_t suffix[8];
    const auto mixed = static_cast<unsigned>(
        (GetCurrentProcessId() * 2654435761u + GetTickCount() + attempt) & 0xFFFFFFu);
    std::swprintf(suffix, 8, L".%06x", mixed);
    const bool fits = 1 + name.size() + 7 <= longest_name;
    return target.substr(0, folder_end) + L"." + (fits ? name : L"yuxplasm") + suffix;
}

// Creates a new temporary file beside target, marked to go when it is closed, so that
// nothing is left behind by a failure, a Ctrl+C or a killed process; INVALID_HANDLE_VALUE
// with the error in GetLastError when no such file can be made.
HANDLE create_temporary(const std::wstring& target, std::wstring& temporary) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temporary = temporary_name(target, attempt);
        const HANDLE file = CreateFileW(any_length(temporary).c_str(), GENERIC_WRITE | DELETE,
                                        FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            if (delete_on_close(file, true)) return file;
            // Without the mark a killed run would leave the file: use none.
            const DWORD error = GetLastError();
            CloseHandle(file);
            DeleteFileW(any_length(temporary).c_str());
            SetLastError(error);
            return INVALID_HANDLE_VALUE;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    return INVALID_HANDLE_VALUE;
}

// Writes the export into the temporary file and keeps it; 0, or the errno of what failed,
// the file then gone.
int write_temporary(HANDLE file, const std::wstring& temporary,
                    const std::function<bool(std::FILE*)>& write) {
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(file);
        return EMFILE;
    }
    const int error = write_to_descriptor(fd, [&write, file](std::FILE* stream) {
        if (!write(stream) || std::fflush(stream) != 0) return false;
        if (delete_on_close(file, false)) return true;
        errno = errno_of(GetLastError());
        return false;
    });
    if (error != 0) DeleteFileW(any_length(temporary).c_str());
    return error;
}

// Puts the complete temporary file in target's place in one step. The file it replaces hands
// on the attributes a user may have given it (hidden, system, archive), as POSIX systems hand
// on the permission bits. ReplaceFileW would do that too, but Wine's leaves an empty rf*.tmp
// file beside the target when the target cannot be replaced.
bool replace(const std::wstring& temporary, const std::wstring& target, DWORD old_attributes) {
    const DWORD handed_on =
        old_attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (handed_on != 0) SetFileAttributesW(any_length(temporary).c_str(), handed_on);
    return MoveFileExW(any_length(temporary).c_str(), any_length(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace

int put_in_place(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    const std::wstring name = wide(path);
    const std::wstring target = full_path(name);
    if (target.empty()) return name.empty() && !path.empty() ? EINVAL : ENOENT;
    if (is_device(target)) return write_directly(name, write);  // NUL, CON, COM1, a pipe
    const DWORD attributes = GetFileAttributesW(any_length(target).c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND) return errno_of(GetLastError());
    identity who;
    if (exists && identity_of(target, who))
        if (std::FILE* console = console_stream(who)) return write_through(console, write);
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
    if (target.back() == L'\\') return EISDIR;  // a folder yet to be made
    // Replacing could do away with a file its owner made read-only; writing it would fail.
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return EACCES;

    std::wstring temporary;
    const HANDLE file = create_temporary(target, temporary);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD failure = GetLastError();
        // A writable file in a folder that takes no new names can still be written over.
        if (failure == ERROR_ACCESS_DENIED && exists)
            return write_directly(any_length(target), write);
        return errno_of(failure);
    }
    if (const int error = write_temporary(file, temporary, write)) return error;
    if (replace(temporary, target, exists ? attributes : 0)) return 0;
    const int error = errno_of(GetLastError());
    DeleteFileW(any_length(temporary).c_str());
    return error;
}

}  // namespace platform
