// Export targets of Windows: names that differ in letter case, in '\' for '/', in a trailing
// dot, or as an 8.3 short name (of the file, or of the folder of a file yet to be made); the
// NUL device; and the data file by other such names.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "export_targets.h"
#include "files.h"

namespace fs = std::filesystem;

namespace {

// The 8.3 short name of an existing file or folder in dir; its own name where the volume
// makes no short names.
std::string short_name(const fs::path& dir, const std::string& name) {
    wchar_t text[MAX_PATH];
    const DWORD length = GetShortPathNameW((dir / name).wstring().c_str(), text, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return name;
    return fs::path(text).filename().string();
}

}  // namespace

std::vector<std::vector<std::string>> platform_collisions(const fs::path& dir, std::string&) {
    write_text(dir / "a long header name.h", "previous\n");
    fs::create_directory(dir / "a long folder name");
    const std::string folder = short_name(dir, "a long folder name");
    return {
        {"--png", "A.PNG", "--gpl", "a.png"},
        {"--c-header", "OLD.H", "--gpl", "old.h"},
        {"--png", "sub\\d.png", "--gpl", "sub/d.png"},
        {"--png", "e.png", "--gpl", "e.png."},
        {"--png", "NUL", "--gpl", "nul"},
        {"--c-header", "a long header name.h", "--gpl", short_name(dir, "a long header name.h")},
        {"--png", "a long folder name\\new.png", "--gpl", folder + "\\NEW.PNG"},
    };
}

std::vector<refused_target> platform_refusals(const fs::path&, const std::string& usage,
                                              std::string&) {
    const std::string itself = ": is the data file itself; choose another output name\n";
    return {
        {"PLASMA.DAT", itself},
        {"folder\\..\\plasma.dat", itself},
        {"folder\\", ": cannot be written: Is a directory\n"},
        {"missing\\out", ": No such file or directory" + usage},
    };
}
