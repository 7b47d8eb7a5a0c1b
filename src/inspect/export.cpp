// The GIMP palette and the C header exports.
#include "inspect/export.h"

#include <cstdio>

#include "datafile/datafile.h"

namespace inspect {

// Writes a GIMP palette with 32 columns. Each entry is three right-aligned values passed through
// eight_bit, then a tab and "entry k" as its name. The C header, by contrast, writes the stored
// six-bit values as they are.
bool write_gpl(const unsigned char* data, std::FILE* out) {
    std::fputs("GIMP Palette\nName: YUXSPLASM\nColumns: 32\n#\n", out);
    for (std::size_t k = 0; k < datafile::palette_entries; ++k) {
        const tables::palette_entry e = datafile::palette_at(data, k);
        std::fprintf(out, "%3d %3d %3d\tentry %zu\n", eight_bit(e.red), eight_bit(e.green),
                     eight_bit(e.blue), k);
    }
    return !std::ferror(out);
}

bool write_c_header(const unsigned char* data, std::FILE* out) {
    // The enum takes the section sizes from the layout's constants, and the three arrays below are
    // sized by them.
    std::fprintf(out,
                 "/* The tables of a YUXSPLASM.DAT file, for compiling in instead of loading.\n"
                 "   Include it in one source file. Palette components are six-bit, 0..62. */\n"
                 "#ifndef YUXSPLASM_TABLES_H\n#define YUXSPLASM_TABLES_H\n\n"
                 "#include <stdint.h>\n\n"
                 "enum {\n    yuxsplasm_movement_len = %zu,\n    yuxsplasm_palette_len = %zu,\n"
                 "    yuxsplasm_random_len = %zu\n};\n\n",
                 datafile::movement_records, datafile::palette_entries, datafile::random_values);

    std::fputs(
        "/* { lead, offset } per movement record */\n"
        "static const int16_t yuxsplasm_movement[yuxsplasm_movement_len][2] = {\n",
        out);
    // One {lead, offset} pair per movement record, as signed values.
    for (std::size_t k = 0; k < datafile::movement_records; ++k) {
        const tables::movement_record r = datafile::movement_at(data, k);
        std::fprintf(out, "    {%d, %d},\n", r.lead, r.offset);
    }
    std::fputs(
        "};\n\n/* { red, green, blue } per palette entry */\n"
        "static const uint8_t yuxsplasm_palette[yuxsplasm_palette_len][3] = {\n",
        out);
    for (std::size_t k = 0; k < datafile::palette_entries; ++k) {
        const tables::palette_entry e = datafile::palette_at(data, k);
        std::fprintf(out, "    {%d, %d, %d},\n", e.red, e.green, e.blue);
    }
    std::fputs("};\n\nstatic const uint16_t yuxsplasm_random[yuxsplasm_random_len] = {\n", out);
    // Twelve random values to a line. The value at k % 12 == 0 starts a line with a four-space
    // indent, the others follow after a single space, and a line feed comes after the twelfth
    // value or the very last one.
    for (std::size_t k = 0; k < datafile::random_values; ++k) {
        std::fprintf(out, "%s%u,%s", k % 12 == 0 ? "    " : " ", datafile::random_at(data, k),
                     k % 12 == 11 || k + 1 == datafile::random_values ? "\n" : "");
    }
    std::fputs("};\n\n#endif /* YUXSPLASM_TABLES_H */\n", out);
    // Success is judged only by the stream's error flag. Nothing is flushed here.
    return !std::ferror(out);
}

}  // namespace inspect
