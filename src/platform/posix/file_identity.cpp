// Files' identities on POSIX systems: device and inode, by fstat(2) and stat(2).
#include "platform/file_identity.h"

#include <cstdio>

#include "platform/posix/stat_identity.h"

namespace platform {

file_identity identity_of(std::FILE* stream) noexcept {
    struct stat info {};
    return fstat(fileno(stream), &info) == 0 ? identity_from(info) : file_identity{};
}

file_identity identity_of(const char* path) noexcept {
    struct stat info {};
    return stat(path, &info) == 0 ? identity_from(info) : file_identity{};
}

}  // namespace platform
