// Putting an export in its place: whole or not at all.
#pragma once

#include <string>

#include "inspect/export.h"

namespace inspect {

// Writes an export of a data file's bytes to path and returns 0, or the errno of what failed.
// A regular file is written beside path under a temporary name and renamed over it once
// complete, so a failed export leaves nothing behind and a previous file stays as it was.
// A device or a FIFO is written directly and never removed, and so is a writable file in a
// folder where no temporary file can be made.
int put_in_place(const std::string& path, export_writer write, const unsigned char* data);

// Whether two paths name the same file: the same existing file by any names, or the same
// place for a file yet to be made.
bool same_file(const std::string& a, const std::string& b);

}  // namespace inspect
