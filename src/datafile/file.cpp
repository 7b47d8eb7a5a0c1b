// Opening the data file for a run, and loading one for a reader.
#include "datafile/file.h"

#include <cerrno>

#include "datafile/layout.h"
#include "platform/file_io.h"

namespace datafile {

// The file is opened without truncating it: a second run must not empty the file while the
// first one, holding the lock, is still writing it.
std::FILE* open_for_run(const char* path) {
    const int fd = platform::open_for_writing(path);
    if (fd < 0) return nullptr;
    platform::lock(fd, true);
    // Only a regular file has a length to cut; a device is written as it is.
    platform::file_status status;
    const bool regular = platform::status_of(fd, status) && status.regular;
    std::FILE* fp =
        regular && !platform::truncate_to_zero(fd) ? nullptr : platform::stream_of(fd, "wb");
    if (!fp) platform::close_descriptor(fd);
    return fp;
}

int load(const std::string& path, loaded_file& file) {
    const int fd = platform::open_for_reading(path.c_str());
    if (fd < 0) return errno;
    platform::lock(fd, false);
    platform::file_status status;
    if (!platform::status_of(fd, status) || status.folder) {
        const int error = status.folder ? EISDIR : errno;
        platform::close_descriptor(fd);
        return error;
    }
    std::FILE* in = platform::stream_of(fd, "rb");
    if (!in) {
        const int error = errno;
        platform::close_descriptor(fd);
        return error;
    }
    file.bytes.resize(file_size + 1);
    errno = 0;
    const std::size_t got = std::fread(file.bytes.data(), 1, file.bytes.size(), in);
    const bool failed = std::ferror(in) != 0;
    const int read_errno = errno;
    std::fclose(in);
    if (failed) return read_errno != 0 ? read_errno : EIO;
    file.bytes.resize(got);

    // Up to a data file's size, what was read is the whole file. Beyond it, only the size of
    // a regular file is known, and only if the file has not grown since it was looked at.
    if (got <= file_size)
        file.size = got;
    else if (status.regular && status.size >= got)
        file.size = status.size;
    if (status.regular) file.modified = status.modified;
    return 0;
}

}  // namespace datafile
