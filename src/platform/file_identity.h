// Telling files apart by what they are, not by their names: one implementation per platform.
#pragma once

#include <cstdint>
#include <cstdio>

namespace platform {

// What tells an existing file from every other, by whatever name it is reached.
struct file_identity {
    bool known = false;        // false where the system tells none: on Windows, a console or a pipe
    std::uint64_t volume = 0;  // the device or volume that holds the file
    std::uint64_t index = 0;   // the file's number there
    bool character_device = false;  // a terminal or the null device, which keeps nothing
};

// The identity of the file an open stream reads or writes; unknown when it cannot be had.
file_identity identity_of(std::FILE* stream) noexcept;

// The identity of the file path names, links followed; unknown when it cannot be had, as for
// a name that does not exist.
file_identity identity_of(const char* path) noexcept;

// Whether two identities are one file; never when either is unknown.
inline bool same_file(const file_identity& a, const file_identity& b) {
    return a.known && b.known && a.volume == b.volume && a.index == b.index;
}

// Whether what is written to stream lands in the file path names, links followed, where a
// reader of that file takes it for the file's bytes: they are one file, and it keeps or
// passes on what is written (a regular file, a FIFO). A character device, such as a
// terminal or the null device, does neither. False when either cannot be looked at.
inline bool feeds_file(std::FILE* stream, const char* path) {
    const file_identity written = identity_of(stream);
    return same_file(written, identity_of(path)) && !written.character_device;
}

}  // namespace platform
