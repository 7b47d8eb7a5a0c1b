// The exports the inspector offers: the option asking for each, its file's extension, its
// writer.
#pragma once

#include <cstddef>
#include <cstdio>

namespace inspect {

// An export writer: takes the 108608 bytes of a data file and writes the export to an open
// stream; false when it could not. Opening, closing and placing the file is left to the
// caller, the same for every export.
using export_writer = bool (*)(const unsigned char* data, std::FILE* out);

// One export: the option that asks for it, the extension of the file it is written to (the
// page names its downloads by it), what it holds, and its writer.
struct export_kind {
    const char* option;
    const char* extension;
    const char* holds;
    export_writer write;
};

constexpr std::size_t export_count = 5;

// Every export, in the order the usage text lists them.
extern const export_kind export_kinds[export_count];

}  // namespace inspect
