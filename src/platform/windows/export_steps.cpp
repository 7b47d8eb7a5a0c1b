// The steps of putting an export in its place on Windows: names made full paths, files told
// apart by volume and index, a temporary file marked to go when it is closed, and
// MoveFileExW.
#include "platform/export_steps.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "platform/windows/name_identity.h"
#include "platform/windows/wide_path.h"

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

// A file known by its path only, as Windows compares names: letters without regard to case.
target_identity identity_of_name(const std::wstring& full) {
    std::wstring name = without_prefix(long_form(full));
    CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
    return {file_identity{}, utf8(name)};
}

// The full path of the file name in the target's folder, at any length.
std::wstring path_in_folder(const target& t, const std::string& name) {
    return any_length(wide(t.folder + name));
}

// Sets whether the file of an open handle goes when its last handle is closed.
bool delete_on_close(HANDLE file, bool deleted) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

HANDLE handle_of(std::FILE* stream) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

int fail_with(DWORD error) {
    errno = errno_of(error);
    return -1;
}

}  // namespace

int find_target(const std::string& path, target& found) {
    found = target{};
    found.path = path;
    const std::wstring full = full_path(wide(path));
    if (full.empty()) return path.empty() ? ENOENT : EINVAL;
    const std::size_t folder_end = full.find_last_of(L'\\') + 1;
    found.folder = utf8(full.substr(0, folder_end));
    found.name = utf8(full.substr(folder_end));
    if (is_device(full)) {  // NUL, CON, COM1, a pipe
        found.exists = true;
        found.identity = identity_of_name(full);
        return 0;
    }
    const DWORD attributes = GetFileAttributesW(any_length(full).c_str());
    found.exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!found.exists && GetLastError() != ERROR_FILE_NOT_FOUND) return errno_of(GetLastError());
    const file_identity file = found.exists ? identity_at(any_length(full)) : file_identity{};
    found.identity = file.known ? target_identity{file, ""} : identity_of_name(full);
    found.folder_named =
        (found.exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) || full.back() == L'\\';
    found.regular = found.exists && !found.folder_named;
    if (!found.exists) return 0;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) found.write_error = EACCES;
    // The attributes a user may have given the file, handed on as POSIX systems hand on the
    // permission bits.
    found.keep = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    return 0;
}

// The copy is in binary mode, as every export is, while the console stays in text mode.
int duplicate_output(std::FILE* stream) {
    const int fd = _dup(_fileno(stream));
    if (fd >= 0) _setmode(fd, _O_BINARY);
    return fd;
}

// A device by the name as given, which its full path does not always open (CON).
int open_directly(const target& t) {
    const std::wstring full = wide(t.folder + t.name);
    const std::wstring name = is_device(full) ? wide(t.path) : any_length(full);
    return _wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
}

// Marked to go when it is closed, so that nothing is left behind by a failure, a Ctrl+C or a
// killed process; keep_temporary takes the mark away. The mark is set just after the file is
// made, by a second call: CreateFileW's FILE_FLAG_DELETE_ON_CLOSE would set it in the same
// call, but that mark cannot be taken away again, and a complete file must stay. A process
// killed between the two calls leaves the file, empty.
int create_temporary(const target& t, const std::string& name, bool& named) {
    named = true;
    const std::wstring temporary = path_in_folder(t, name);
    const HANDLE file =
        CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return fail_with(GetLastError());
    if (!delete_on_close(file, true)) {
        // Without the mark a killed run would leave the file: use none.
        const DWORD error = GetLastError();
        CloseHandle(file);
        DeleteFileW(temporary.c_str());
        return fail_with(error);
    }
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(file);
        errno = EMFILE;
    }
    return fd;
}

bool sync_to_disk(std::FILE* out) {
    if (FlushFileBuffers(handle_of(out))) return true;
    errno = errno_of(GetLastError());
    return false;
}

// Every temporary file is made under its name, so only the mark goes.
bool keep_temporary(std::FILE* out, const target&, const std::string&) {
    if (delete_on_close(handle_of(out), false)) return true;
    errno = errno_of(GetLastError());
    return false;
}

namespace {

// Why a target could not be replaced. Windows says ERROR_SHARING_VIOLATION when another
// program holds it open without sharing it, Wine ERROR_ACCESS_DENIED; opening the target to
// delete it tells the two apart.
DWORD replace_failure(const std::wstring& target) {
    const DWORD error = GetLastError();
    if (error != ERROR_ACCESS_DENIED) return error;
    const HANDLE probe =
        CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return error;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION : error;
}

}  // namespace

// ReplaceFileW would hand on the attributes too, but Wine's leaves an empty rf*.tmp file
// beside the target when the target cannot be replaced.
int replace_with(const target& t, const std::string& name) {
    const std::wstring temporary = path_in_folder(t, name);
    if (t.keep != 0) SetFileAttributesW(temporary.c_str(), t.keep);
    const DWORD replacing = t.exists ? MOVEFILE_REPLACE_EXISTING : 0;
    const std::wstring target = path_in_folder(t, t.name);
    if (MoveFileExW(temporary.c_str(), target.c_str(), replacing | MOVEFILE_WRITE_THROUGH))
        return 0;
    const int error = errno_of(replace_failure(target));
    DeleteFileW(temporary.c_str());
    return error;
}

void remove_temporary(const target& t, const std::string& name) {
    DeleteFileW(path_in_folder(t, name).c_str());
}

}  // namespace platform
