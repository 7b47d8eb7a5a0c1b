// The table of the inspector's exports, shared by its command line and the page.
#include "inspect/exports.h"

#include "inspect/picture.h"
#include "inspect/text_export.h"

namespace inspect {

const export_kind export_kinds[export_count] = {
    {"--png", "png", "a picture of the palette, the points' paths and the random block", write_png},
    {"--gpl", "gpl", "the palette as a GIMP palette", write_gpl},
    {"--c-header", "h", "the three tables as C arrays", write_c_header},
    {"--asm", "inc", "the three tables as assembler data: decimal db and dw lines", write_asm},
    {"--js", "mjs", "the three tables as a JavaScript module of typed arrays", write_js},
};

}  // namespace inspect
