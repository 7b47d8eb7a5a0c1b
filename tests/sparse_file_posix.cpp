// A sparse file on POSIX systems: truncate(2) past the end allocates nothing.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "sparse_file.h"

std::string make_sparse_file(const std::filesystem::path& path, std::uint64_t size) {
    std::ofstream(path).close();
    if (truncate(path.c_str(), static_cast<off_t>(size)) != 0) return std::strerror(errno);
    return "";
}
