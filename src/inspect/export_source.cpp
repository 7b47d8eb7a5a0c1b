// The assembler include and the JavaScript module exports: the three tables as source text.
#include <cstdio>

#include "datafile/datafile.h"
#include "inspect/export.h"

namespace inspect {

namespace {

// At most this many values on a line, which keeps lines short enough for old assemblers.
constexpr std::size_t values_per_line = 16;

// A section of the file as both exports show it: a run of bytes or words, and what they mean.
struct block {
    const char* name;        // movement, palette, random: the array, and the label's end
    std::size_t offset;      // where the section starts in the file
    std::size_t length;      // its length in bytes
    std::size_t value_size;  // a byte or a word
    bool is_signed;          // words read as two's complement
    std::size_t items;       // how many records, entries or values it holds
    const char* items_name;  // records, entries or values
    const char* item_name;   // record, entry or value
    const char* fields;      // what one item holds
    const char* count_name;  // the module's constant for the number of items
    const char* directive;   // the assembler's data directive
    const char* array;       // the module's typed array

    std::size_t values() const { return length / value_size; }
};

// The file's three sections, in the file's order.
const block blocks[] = {
    {"movement", datafile::movement_offset, datafile::movement_length, datafile::word_size, true,
     datafile::movement_records, "records", "record",
     "lead, offset: signed words: the leading point's grid offset (row * 320 + column), the "
     "second's minus lead",
     "movementRecords", "dw", "Int16Array"},
    {"palette", datafile::palette_offset, datafile::palette_length, datafile::byte_size, false,
     datafile::palette_entries, "entries", "entry",
     "red, green, blue: bytes on a six-bit scale, 0 to 62", "paletteEntries", "db", "Uint8Array"},
    {"random", datafile::random_offset, datafile::random_length, datafile::word_size, false,
     datafile::random_values, "values", "value", "an unsigned word, 0 to 32767", "randomValues",
     "dw", "Uint16Array"},
};

long value_at(const unsigned char* data, const block& b, std::size_t k) {
    const unsigned char* at = data + b.offset + k * b.value_size;
    if (b.value_size == datafile::byte_size) return at[0];
    return b.is_signed ? static_cast<long>(datafile::signed_word(at))
                       : static_cast<long>(datafile::unsigned_word(at));
}

// Writes a block's values in decimal, separated by commas, values_per_line to a line. A line
// starts with first_start (the block's first line) or start, and ends with end.
void write_values(std::FILE* out, const unsigned char* data, const block& b,
                  const char* first_start, const char* start, const char* end) {
    const std::size_t values = b.values();
    for (std::size_t k = 0; k < values; ++k) {
        const bool first_on_line = k % values_per_line == 0;
        const bool last_on_line = k % values_per_line == values_per_line - 1 || k + 1 == values;
        if (first_on_line) std::fputs(k == 0 ? first_start : start, out);
        std::fprintf(out, "%s%ld", first_on_line ? "" : ",", value_at(data, b, k));
        if (last_on_line) std::fputs(end, out);
    }
}

// True when everything written so far has reached the file; the caller still closes it.
bool written(std::FILE* out) { return std::fflush(out) == 0 && !std::ferror(out); }

}  // namespace

// Plain data lines that NASM, MASM and TASM all read: a label without a colon on the first
// line of each block, decimal numbers only, no directives beyond db and dw.
bool write_asm(const unsigned char* data, std::FILE* out) {
    std::fprintf(out, "; The %zu bytes of a YUXSPLASM.DAT file as assembler data, in its order.\n",
                 datafile::file_size);
    for (const block& b : blocks) {
        std::fprintf(out, "\n; %s: %zu %s, %s k at yuxsplasm_%s + %zu * k\n;   %s\n", b.name,
                     b.items, b.items_name, b.item_name, b.name, b.length / b.items, b.fields);
        char label[40], indent[40];  // the label, then blanks as wide, so the directives line up
        std::snprintf(label, sizeof label, "yuxsplasm_%-8s %s ", b.name, b.directive);
        std::snprintf(indent, sizeof indent, "%-18s %s ", "", b.directive);
        write_values(out, data, b, label, indent, "\n");
    }
    return written(out);
}

// An ES module with no imports, so Node and browsers load it as it is.
bool write_js(const unsigned char* data, std::FILE* out) {
    std::fputs(
        "// The tables of a YUXSPLASM.DAT file as typed arrays, in the file's order.\n"
        "// An ES module without dependencies: import { movement, palette, random } from it.\n\n",
        out);
    for (const block& b : blocks) {
        std::fprintf(out, "export const %s = %zu;  // %s.length", b.count_name, b.items, b.name);
        if (b.values() > b.items) std::fprintf(out, " / %zu", b.values() / b.items);
        std::fputs("\n", out);
    }
    for (const block& b : blocks) {
        std::fprintf(out, "\n// %s: %zu %s, %s k at %s[", b.name, b.items, b.items_name,
                     b.item_name, b.name);
        if (b.values() > b.items) std::fprintf(out, "%zu * ", b.values() / b.items);
        std::fprintf(out, "k]\n//   %s\nexport const %s = %s.from([\n", b.fields, b.name, b.array);
        write_values(out, data, b, "  ", "  ", ",\n");
        std::fputs("]);\n", out);
    }
    return written(out);
}

}  // namespace inspect
