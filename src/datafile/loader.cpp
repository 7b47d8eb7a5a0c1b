// Loading a data file for a reader.
#include "datafile/loader.h"

#include <cerrno>
#include <cstdio>

#include "datafile/layout.h"
#include "platform/file_io.h"

namespace datafile {

int load(const std::string& path, loaded_file& file) {
    platform::descriptor fd(platform::open_for_reading(path.c_str()));
    if (fd.get() < 0) return errno;
    platform::lock(fd.get(), false);
    platform::file_status status;
    if (!platform::status_of(fd.get(), status)) return errno;
    if (status.folder) return EISDIR;
    // Room for one byte more than a data file holds, made while the descriptor still closes
    // itself: should it throw, nothing is left open.
    file.bytes.resize(file_size + 1);
    std::FILE* in = fd.into_stream("rb");
    if (!in) return errno;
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
