// Telling whether two names are one file, on POSIX systems: by device and inode.
#include "platform/file_identity.h"

#include <sys/stat.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace platform {

bool same_file(const std::string& a, const std::string& b) {
    struct stat info_a {};
    struct stat info_b {};
    if (stat(a.c_str(), &info_a) == 0 && stat(b.c_str(), &info_b) == 0)
        return info_a.st_dev == info_b.st_dev && info_a.st_ino == info_b.st_ino;
    std::error_code failed_a, failed_b;
    const fs::path place_a = fs::weakly_canonical(fs::absolute(a, failed_a), failed_a);
    const fs::path place_b = fs::weakly_canonical(fs::absolute(b, failed_b), failed_b);
    return !failed_a && !failed_b && place_a == place_b;
}

}  // namespace platform
