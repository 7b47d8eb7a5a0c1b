// The exports the inspector offers: the option asking for each, its key and file name, its
// writer.
#pragma once

#include <cstddef>
#include <cstdio>

namespace inspect {

// An export writer: takes the 108608 bytes of a data file and writes the export to an open
// stream; false when it could not. Opening, closing and placing the file is left to the
// caller, the same for every export.
using export_writer = bool (*)(const unsigned char* data, std::FILE* out);

// One export: the option that asks for it, its key (the page's element ids and requests
// name it by this: download-<key>), the name the page gives its download, whose extension
// the usage text shows, its media type, what it holds, its writer, and whether it is the
// picture the page shows.
struct export_kind {
    const char* option;
    const char* key;
    const char* file_name;
    const char* media_type;
    const char* holds;
    export_writer write;
    bool picture;
};

constexpr std::size_t export_count = 6;

// Every export, in the order the usage text lists them.
extern const export_kind export_kinds[export_count];

// The extension of an export's file, without its dot: "png" for plasma.png.
const char* extension(const export_kind& e);

}  // namespace inspect
