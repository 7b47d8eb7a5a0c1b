// Telling whether two names are one file.
#pragma once

#include <string>

namespace platform {

// 0 when path can be followed to the file it names or would create, links included (a
// dangling one to the file it would make); otherwise the errno that stops it, such as
// ENOENT for a missing folder, ENOTDIR, EACCES, ELOOP or ENAMETOOLONG.
int resolution_error(const std::string& path);

// Whether two names that resolve land on one file: the same existing file (by device and
// inode) by any names, or the same place for a file yet to be made. A name that does not
// resolve is never the same; check it with resolution_error first.
bool same_file(const std::string& a, const std::string& b);

}  // namespace platform
