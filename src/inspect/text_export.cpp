// The text exports: every one walks the tables' values through the data file's readers.
#include "inspect/text_export.h"

#include <string>

#include "datafile/reader.h"
#include "inspect/format.h"
#include "tables/movement.h"
#include "tables/palette.h"

namespace inspect {

namespace {

// A section of the file as the exports show it: its items, each a few values, and what they
// mean.
struct section {
    const char* name;       // movement, palette, random: the array, and the label's end
    std::size_t items;      // how many records, entries or values it holds
    std::size_t fields;     // values per item
    std::size_t item_size;  // bytes per item in the file
    long (*value)(const unsigned char* data, std::size_t item, std::size_t field);
    const char* items_name;  // records, entries or values
    const char* item_name;   // record, entry or value
    std::string doc;         // what one item holds
    const char* count_name;  // the module's constant for the number of items
    const char* directive;   // the assembler's data directive
    const char* array;       // the module's typed array

    std::size_t values() const { return items * fields; }
};

long movement_value(const unsigned char* data, std::size_t k, std::size_t field) {
    const tables::movement_record r = datafile::movement_at(data, k);
    return field == 0 ? r.lead : r.offset;
}

long palette_value(const unsigned char* data, std::size_t k, std::size_t field) {
    const tables::palette_entry e = datafile::palette_at(data, k);
    return field == 0 ? e.red : field == 1 ? e.green : e.blue;
}

long random_value(const unsigned char* data, std::size_t k, std::size_t) {
    return datafile::random_at(data, k);
}

// The file's three sections, in the file's order.
// clang-format off
const section movement = {
    "movement", datafile::movement_records, 2, datafile::movement_record_size, movement_value,
    "records", "record",
    format("lead, offset: signed words: the leading point's grid offset (row * %d + column), the "
           "second's minus lead",
           tables::grid_width),
    "movementRecords", "dw", "Int16Array"};
const section palette = {
    "palette", datafile::palette_entries, 3, datafile::palette_entry_size, palette_value,
    "entries", "entry", format("red, green, blue: bytes on a six-bit scale, 0 to %d", tables::max_component), "paletteEntries",
    "db", "Uint8Array"};
const section random = {
    "random", datafile::random_values, 1, datafile::random_value_size, random_value, "values",
    "value", format("an unsigned word, 0 to %u", datafile::max_random_value), "randomValues", "dw", "Uint16Array"};
const section* const sections[] = {&movement, &palette, &random};
// clang-format on

// How a section's values are laid out in lines of text: per_line values to a line, each
// part set by its name, as in line_style(3).between(" ").ending("\n").
struct line_style {
    std::size_t per_line;
    const char* first_start = "";  // the start of the section's first line
    const char* start = "";        // the start of every other line
    const char* separator = "";    // between two values on a line
    const char* end = "\n";        // the end of a line
    const char* value_format = "%ld";
    const char* numbered_end = nullptr;  // printed with the line's number before end
    long (*scale)(long) = nullptr;       // applied to each value before it is printed

    explicit line_style(std::size_t values) : per_line(values) {}
    line_style& starting(const char* first_line, const char* other_lines) {
        first_start = first_line;
        start = other_lines;
        return *this;
    }
    line_style& starting(const char* every_line) { return starting(every_line, every_line); }
    line_style& between(const char* values) {
        separator = values;
        return *this;
    }
    line_style& ending(const char* line) {
        end = line;
        return *this;
    }
    line_style& printed_as(const char* pattern) {
        value_format = pattern;
        return *this;
    }
    line_style& numbered_as(const char* pattern) {
        numbered_end = pattern;
        return *this;
    }
    line_style& scaled_by(long (*scaling)(long)) {
        scale = scaling;
        return *this;
    }
};

// The one walk over a section's values: in the file's order, per_line to a line.
void write_values(std::FILE* out, const unsigned char* data, const section& s,
                  const line_style& style) {
    const std::size_t values = s.values();
    for (std::size_t v = 0; v < values; ++v) {
        const std::size_t place = v % style.per_line;
        if (place == 0)
            std::fputs(v == 0 ? style.first_start : style.start, out);
        else
            std::fputs(style.separator, out);
        const long value = s.value(data, v / s.fields, v % s.fields);
        std::fprintf(out, style.value_format, style.scale ? style.scale(value) : value);
        if (place + 1 < style.per_line && v + 1 < values) continue;
        if (style.numbered_end) std::fprintf(out, style.numbered_end, v / style.per_line);
        std::fputs(style.end, out);
    }
}

long eight_bit_value(long six_bit) { return tables::eight_bit(static_cast<std::uint8_t>(six_bit)); }

// True when everything written so far has reached the file; the caller still closes it.
bool written(std::FILE* out) { return std::fflush(out) == 0 && !std::ferror(out); }

// Values per line of the assembler and JavaScript exports: a line of 16 five-digit words
// stays within the 128 characters old assemblers read.
constexpr std::size_t source_values_per_line = 16;

// Random values per line of the C header: with their ", " a line stays within 90 columns.
constexpr std::size_t c_values_per_line = 12;

}  // namespace

bool write_gpl(const unsigned char* data, std::FILE* out) {
    std::fputs("GIMP Palette\nName: YUXSPLASM\nColumns: 32\n#\n", out);
    write_values(out, data, palette,
                 line_style(3)
                     .between(" ")
                     .printed_as("%3ld")
                     .numbered_as("\tentry %zu")
                     .scaled_by(eight_bit_value));
    return written(out);
}

bool write_c_header(const unsigned char* data, std::FILE* out) {
    std::fprintf(out,
                 "/* The tables of a %s file, for compiling in instead of loading.\n"
                 "   Include it in one source file. Palette components are six-bit, 0..%d. */\n"
                 "#ifndef YUXSPLASM_TABLES_H\n#define YUXSPLASM_TABLES_H\n\n"
                 "#include <stdint.h>\n\n"
                 "enum {\n    yuxsplasm_movement_len = %zu,\n    yuxsplasm_palette_len = %zu,\n"
                 "    yuxsplasm_random_len = %zu\n};\n\n",
                 datafile::name, tables::max_component, datafile::movement_records,
                 datafile::palette_entries, datafile::random_values);
    std::fputs(
        "/* { lead, offset } per movement record */\n"
        "static const int16_t yuxsplasm_movement[yuxsplasm_movement_len][2] = {\n",
        out);
    write_values(out, data, movement, line_style(2).starting("    {").between(", ").ending("},\n"));
    std::fputs(
        "};\n\n/* { red, green, blue } per palette entry */\n"
        "static const uint8_t yuxsplasm_palette[yuxsplasm_palette_len][3] = {\n",
        out);
    write_values(out, data, palette, line_style(3).starting("    {").between(", ").ending("},\n"));
    std::fputs("};\n\nstatic const uint16_t yuxsplasm_random[yuxsplasm_random_len] = {\n", out);
    write_values(out, data, random,
                 line_style(c_values_per_line).starting("    ").between(", ").ending(",\n"));
    std::fputs("};\n\n#endif /* YUXSPLASM_TABLES_H */\n", out);
    return written(out);
}

// Plain data lines that NASM, MASM and TASM all read: a label without a colon on the first
// line of each block, decimal numbers only, no directives beyond db and dw.
bool write_asm(const unsigned char* data, std::FILE* out) {
    std::fprintf(out, "; The %zu bytes of a %s file as assembler data, in its order.\n",
                 datafile::file_size, datafile::name);
    for (const section* s : sections) {
        std::fprintf(out, "\n; %s: %zu %s, %s k at yuxsplasm_%s + %zu * k\n;   %s\n", s->name,
                     s->items, s->items_name, s->item_name, s->name, s->item_size, s->doc.c_str());
        char label[40], indent[40];  // the label, then blanks as wide, so the directives line up
        std::snprintf(label, sizeof label, "yuxsplasm_%-8s %s ", s->name, s->directive);
        std::snprintf(indent, sizeof indent, "%-18s %s ", "", s->directive);
        write_values(out, data, *s,
                     line_style(source_values_per_line).starting(label, indent).between(","));
    }
    return written(out);
}

// An ES module with no imports, so Node and browsers load it as it is.
bool write_js(const unsigned char* data, std::FILE* out) {
    std::fprintf(
        out,
        "// The tables of a %s file as typed arrays, in the file's order.\n"
        "// An ES module without dependencies: import { movement, palette, random } from it.\n\n",
        datafile::name);
    for (const section* s : sections) {
        std::fprintf(out, "export const %s = %zu;  // %s.length", s->count_name, s->items, s->name);
        if (s->fields > 1) std::fprintf(out, " / %zu", s->fields);
        std::fputs("\n", out);
    }
    for (const section* s : sections) {
        std::fprintf(out, "\n// %s: %zu %s, %s k at %s[", s->name, s->items, s->items_name,
                     s->item_name, s->name);
        if (s->fields > 1) std::fprintf(out, "%zu * ", s->fields);
        std::fprintf(out, "k]\n//   %s\nexport const %s = %s.from([\n", s->doc.c_str(), s->name,
                     s->array);
        write_values(out, data, *s,
                     line_style(source_values_per_line).starting("  ").between(",").ending(",\n"));
        std::fputs("]);\n", out);
    }
    return written(out);
}

}  // namespace inspect
