// Putting an export in its place, whole or not at all: each name found once, then written.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "platform/file_identity.h"

namespace platform {

// Who an export's target is, the one form in which targets are compared. An existing file
// is its own identity; a file yet to be made is the identity of the folder it would be made
// in and its name there; where the system tells no identity (on Windows: a device, or a
// name yet to be made), the full name as the system compares names.
struct target_identity {
    file_identity file;  // the existing file, or the folder of a file yet to be made
    std::string name;    // "" for an existing file the system identifies, else as above
};

// Where an export's name lands, found before anything is written: its links followed (a
// dangling one to the file it would make) to a folder and a name in it, and what is there.
struct target {
    std::string path;           // the name as given
    std::string folder;         // the folder that holds or would hold the file, "" for the current
    std::string name;           // the file's name in that folder
    target_identity identity;   // the same for two targets that are one file, by whatever names
    bool exists = false;        // whether something is there; what it is follows
    bool folder_named = false;  // an existing folder, or a name that ends in a separator
    bool regular = false;       // a regular file that folder and name reach (not a device, a FIFO,
                                // nor a file that only the system's own links reach)
    int write_error = 0;        // why the user may not write the existing file, or 0
    unsigned keep = 0;          // what a new file takes over from the old one: this system's
                                // permission bits or attributes
};

// Follows path to where it lands and says what is there: 0, or the errno that stops it,
// such as ENOENT for a missing folder, ENOTDIR, EACCES, ELOOP or ENAMETOOLONG. No
// descriptor of the program's own is open meanwhile, so none shows through /dev/fd/N.
int find_target(const std::string& path, target& found);

// Whether two found targets are one file: the same existing file, or the same place for a
// file yet to be made.
inline bool same_file(const target& a, const target& b) {
    const target_identity &x = a.identity, &y = b.identity;
    if (x.file.known != y.file.known || x.name != y.name) return false;
    return x.file.known ? same_file(x.file, y.file) : !x.name.empty();
}

// What fills an export's stream with its bytes; false when it could not, with errno set
// where known.
using stream_filler = std::function<bool(std::FILE*)>;

// Writes what fill puts into a stream to the target and returns 0, or the errno of what
// failed. The program's own standard output or error, by any name of it (/dev/stdout,
// /dev/fd/2, another name of the same file), is written through its descriptor: after what
// the program printed there, appending where it was opened to append, and never replaced.
// A regular file is written beside it, without a name where the file system can, else under
// a temporary name (a shorter one where the name leaves no room for a suffix), made to reach
// the disk, and only then given the target's name, so a failed export, or one ended by a
// signal, leaves nothing behind and a previous file stays as it was. A device or a FIFO is
// written directly and never removed, and so is a writable file in a folder where no
// temporary file can be made.
int put_in_place(const target& t, const stream_filler& fill);

}  // namespace platform
