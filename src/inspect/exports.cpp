// The table of the inspector's exports, shared by its command line and the page.
#include "inspect/exports.h"

#include <cstring>

#include "inspect/animation.h"
#include "inspect/picture.h"
#include "inspect/text_export.h"

namespace inspect {

// The order here is the order of the usage and help texts. Only the --png entry is marked as the
// picture. The animation's key is "animation", but its extension shown in usage is "png", taken
// from its file name.
const export_kind export_kinds[export_count] = {
    {"--png", "png", "plasma.png", "image/png",
     "a picture of the palette, the points' paths and the random block", write_png, true},
    {"--gpl", "gpl", "plasma.gpl", "text/plain", "the palette as a GIMP palette", write_gpl, false},
    {"--c-header", "h", "plasma.h", "text/x-c", "the three tables as C arrays", write_c_header,
     false},
    {"--asm", "inc", "plasma.inc", "text/plain",
     "the three tables as assembler data: decimal db and dw lines", write_asm, false},
    {"--js", "mjs", "plasma.mjs", "text/javascript",
     "the three tables as a JavaScript module of typed arrays", write_js, false},
    {"--animation", "animation", "plasma-animation.png", "image/apng",
     "the preview's first second as an animated PNG (APNG)", write_animation, false},
};

// Returns the text after the file name's last dot, for example "png" for "plasma-animation.png".
// Each file_name in the table has a dot, so strrchr finds one for these.
const char* extension(const export_kind& e) { return std::strrchr(e.file_name, '.') + 1; }

}  // namespace inspect
