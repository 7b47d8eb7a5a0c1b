// The table of the inspector's exports, shared by its command line and the page.
#include "inspect/exports.h"

#include <cstring>

#include "inspect/animation.h"
#include "inspect/picture.h"
#include "inspect/text_export.h"

namespace inspect {

const export_kind export_kinds[export_count] = {
    {"--png", "png", "plasma.png",
     "a picture of the palette, the points' paths and the random block", write_png},
    {"--gpl", "gpl", "plasma.gpl", "the palette as a GIMP palette", write_gpl},
    {"--c-header", "h", "plasma.h", "the three tables as C arrays", write_c_header},
    {"--asm", "inc", "plasma.inc", "the three tables as assembler data: decimal db and dw lines",
     write_asm},
    {"--js", "mjs", "plasma.mjs", "the three tables as a JavaScript module of typed arrays",
     write_js},
    {"--animation", "animation", "plasma-animation.png",
     "the preview's first second as an animated PNG (APNG)", write_animation},
};

const char* extension(const export_kind& e) { return std::strrchr(e.file_name, '.') + 1; }

}  // namespace inspect
