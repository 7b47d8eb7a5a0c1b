// An export of a data file's tables: a writer of its bytes into a stream of another format.
#pragma once

#include <cstdio>

namespace inspect {

// An export writer: takes the 108608 bytes of a data file and writes the export to an open
// stream; false when it could not. Opening, closing and placing the file is left to the
// caller, the same for every export.
using export_writer = bool (*)(const unsigned char* data, std::FILE* out);

}  // namespace inspect
