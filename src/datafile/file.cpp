// Opening the data file for a run: created, locked, then emptied.
#include "datafile/file.h"

#include "platform/file_io.h"

namespace datafile {

// The file is opened without truncating it: a second run must not empty the file while the
// first one, holding the lock, is still writing it.
std::FILE* open_for_run(const char* path) {
    platform::descriptor fd(platform::open_for_writing(path));
    if (fd.get() < 0) return nullptr;
    platform::lock(fd.get(), true);
    // Only a regular file has a length to cut; a device is written as it is.
    platform::file_status status;
    const bool regular = platform::status_of(fd.get(), status) && status.regular;
    if (regular && !platform::truncate_to_zero(fd.get())) return nullptr;
    return fd.into_stream("wb");
}

}  // namespace datafile
