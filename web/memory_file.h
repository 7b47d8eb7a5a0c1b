// Files in memory: what the page makes, with no file system to write to.
#pragma once

#include <cstddef>
#include <cstdio>

namespace web {

// The bytes a stream opened by open() holds once it is closed.
class memory_file {
   public:
    memory_file() = default;
    memory_file(const memory_file&) = delete;
    memory_file& operator=(const memory_file&) = delete;
    ~memory_file();

    // A stream whose writes land in this file; nullptr with errno set. Its bytes are there
    // once the stream is closed, and only then.
    std::FILE* open();

    const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(bytes_); }
    std::size_t size() const { return size_; }

   private:
    char* bytes_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace web
