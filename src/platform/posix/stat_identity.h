// A file's identity as stat(2) tells it, which the POSIX platform files share.
#pragma once

#include <sys/stat.h>

#include "platform/file_identity.h"

namespace platform {

// A file is told from every other by its device and its inode there.
inline file_identity identity_from(const struct stat& info) {
    file_identity id;
    id.known = true;
    id.volume = static_cast<std::uint64_t>(info.st_dev);
    id.index = static_cast<std::uint64_t>(info.st_ino);
    id.character_device = S_ISCHR(info.st_mode);
    return id;
}

}  // namespace platform
