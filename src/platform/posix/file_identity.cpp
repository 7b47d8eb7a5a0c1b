// Telling whether two names are one file, on POSIX systems: where each finally lands, and
// there by device and inode.
#include "platform/file_identity.h"

#include <sys/stat.h>

#include "landing.h"

namespace platform {

int resolution_error(const std::string& path) {
    landing place;
    return land(path, place);
}

// A file yet to be made is told by its folder and its name there.
bool same_file(const std::string& a, const std::string& b) {
    landing place_a, place_b;
    if (land(a, place_a) != 0 || land(b, place_b) != 0) return false;
    if (place_a.exists || place_b.exists)
        return place_a.exists && place_b.exists && same_identity(place_a.info, place_b.info);
    struct stat folder_a {};
    struct stat folder_b {};
    return fstat(place_a.folder, &folder_a) == 0 && fstat(place_b.folder, &folder_b) == 0 &&
           same_identity(folder_a, folder_b) && place_a.name == place_b.name;
}

}  // namespace platform
