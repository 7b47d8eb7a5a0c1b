// A sparse file on Windows, made with the system's own calls: the C runtime's truncation
// (ftruncate64, under std::filesystem::resize_file) looks for free space on every volume
// first, and under Wine that search can fail or crash on a fresh prefix.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <winioctl.h>

#include "sparse_file.h"

namespace {

std::string windows_error(const char* call) {
    return std::string(call) + " failed with Windows error " + std::to_string(GetLastError());
}

}  // namespace

std::string make_sparse_file(const std::filesystem::path& path, std::uint64_t size) {
    const HANDLE file = CreateFileW(path.wstring().c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return windows_error("CreateFileW");
    std::string failure;
    DWORD returned = 0;
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    if (!DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr))
        failure = windows_error("FSCTL_SET_SPARSE");
    else if (!SetFilePointerEx(file, end, nullptr, FILE_BEGIN))
        failure = windows_error("SetFilePointerEx");
    else if (!SetEndOfFile(file))
        failure = windows_error("SetEndOfFile");
    CloseHandle(file);
    return failure;
}
