// Files in memory: open_memstream(3), whose buffer grows with what is written.
#include "memory_file.h"

#include <cstdlib>

namespace web {

memory_file::~memory_file() { std::free(bytes_); }

std::FILE* memory_file::open() {
    std::free(bytes_);
    bytes_ = nullptr;
    size_ = 0;
    return open_memstream(&bytes_, &size_);
}

}  // namespace web
