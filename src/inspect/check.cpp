// Checks a data file's bytes against what the generator computes, and reports on them.
#include "inspect/check.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "datafile/datafile.h"
#include "tables/movement.h"
#include "tables/palette.h"
#include "tables/random.h"

namespace inspect {

namespace {

constexpr unsigned max_random_value = 0x7FFF;

// Notes one differing field; only the first difference of a section is kept in detail.
void note(mismatch& m, std::size_t item, const char* field, long expected, long found) {
    if (m.count == 0) m = {0, item, field, expected, found};
}

// The generator's movement records, computed once.
const std::vector<tables::movement_record>& movement_table() {
    static const std::vector<tables::movement_record> records = [] {
        std::vector<tables::movement_record> v;
        for (std::uint32_t count = 0; count < datafile::movement_records; ++count)
            v.push_back(tables::movement(count));
        return v;
    }();
    return records;
}

mismatch check_movement(const unsigned char* data) {
    mismatch m;
    const auto& records = movement_table();
    for (std::size_t k = 0; k < datafile::movement_records; ++k) {
        const tables::movement_record found = datafile::movement_at(data, k);
        if (found.lead == records[k].lead && found.offset == records[k].offset) continue;
        if (found.lead != records[k].lead)
            note(m, k, "lead", records[k].lead, found.lead);
        else
            note(m, k, "offset", records[k].offset, found.offset);
        ++m.count;
    }
    return m;
}

mismatch check_palette(const unsigned char* data) {
    mismatch m;
    const char* names[] = {"red", "green", "blue"};
    for (std::size_t k = 0; k < datafile::palette_entries; ++k) {
        const tables::palette_entry e = tables::palette(static_cast<std::int16_t>(k));
        const tables::palette_entry f = datafile::palette_at(data, k);
        const std::uint8_t expected[] = {e.red, e.green, e.blue};
        const std::uint8_t found[] = {f.red, f.green, f.blue};
        bool differs = false;
        for (int c = 0; c < 3; ++c) {
            if (found[c] == expected[c] || differs) continue;
            note(m, k, names[c], expected[c], found[c]);
            differs = true;
        }
        if (differs) ++m.count;
    }
    return m;
}

std::string iso_utc(std::time_t t) {
    std::tm parts{};
#if defined(_WIN32)
    gmtime_s(&parts, &t);
#else
    gmtime_r(&t, &parts);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::string format(const char* pattern, ...) {
    char text[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

std::string describe(const char* section, const char* items, std::size_t total, const char* item,
                     const mismatch& m) {
    if (m.count == 0) return format("%s section: all %zu %s match\n", section, total, items);
    return format("%s section: %zu of %zu %s differ; first: %s %zu, %s: expected %ld, found %ld\n",
                  section, m.count, total, items, item, m.item, m.field, m.expected, m.found);
}

}  // namespace

std::optional<std::uint16_t> find_seed(const unsigned char* data) {
    const std::uint16_t first = datafile::random_at(data, 0);
    for (std::uint32_t seed = 0; seed <= 0xFFFF; ++seed) {
        std::uint32_t state = seed;
        if (tables::next_random(state) != first) continue;
        std::size_t k = 1;
        while (k < datafile::random_values &&
               tables::next_random(state) == datafile::random_at(data, k))
            ++k;
        if (k == datafile::random_values) return static_cast<std::uint16_t>(seed);
    }
    return std::nullopt;
}

findings check(const unsigned char* data, std::size_t size) {
    findings found;
    found.size_ok = size == datafile::file_size;
    if (!found.size_ok) return found;

    found.movement = check_movement(data);
    found.palette = check_palette(data);
    for (std::size_t k = 0; k < datafile::random_values; ++k) {
        const unsigned value = datafile::random_at(data, k);
        if (value <= max_random_value) continue;
        if (found.random_too_large++ == 0) {
            found.first_too_large = k;
            found.first_too_large_value = value;
        }
    }
    if (found.random_too_large == 0) found.seed = find_seed(data);
    return found;
}

bool is_valid(const findings& found) {
    return found.size_ok && found.movement.count == 0 && found.palette.count == 0 &&
           found.random_too_large == 0 && found.seed.has_value();
}

std::time_t likely_generation_time(std::time_t modified, std::uint16_t seed) {
    const std::time_t back = (modified - seed) % 65536;
    return modified - (back < 0 ? back + 65536 : back);
}

std::string report(const std::string& name, std::optional<std::uintmax_t> file_size,
                   const findings& found, std::optional<std::time_t> modified) {
    std::string text = name + ": ";
    if (!found.size_ok) {
        text += file_size ? format("%ju bytes", *file_size)
                          : format("more than %zu bytes", datafile::file_size);
        text += format(", but a data file is exactly %zu bytes\n", datafile::file_size);
        return text + "not a valid data file\n";
    }
    text += format("%zu bytes\n", datafile::file_size);
    text += describe("movement", "records", datafile::movement_records, "record", found.movement);
    text += describe("palette", "entries", datafile::palette_entries, "entry", found.palette);
    if (found.random_too_large > 0) {
        text += format("random section: %zu of %zu values above %u; first: value %zu is %u\n",
                       found.random_too_large, datafile::random_values, max_random_value,
                       found.first_too_large, found.first_too_large_value);
    } else if (!found.seed) {
        text += "random section: values in range, but no seed from 0 to 65535 produces them\n";
    } else {
        text += format("random section: all %zu values in range, from seed %u\n",
                       datafile::random_values, static_cast<unsigned>(*found.seed));
        if (modified)
            text += "likely generated at " +
                    iso_utc(likely_generation_time(*modified, *found.seed)) +
                    " (the latest second with that seed, at or before the file's time " +
                    iso_utc(*modified) + ")\n";
        // Any second with the seed's low 16 bits writes the same random block.
        const std::time_t again =
            modified ? likely_generation_time(*modified, *found.seed) : *found.seed;
        text += format("to write %s again: SOURCE_DATE_EPOCH=%lld yuxplasm%s\n",
                       is_valid(found) ? "this file" : "its random block",
                       static_cast<long long>(again),
                       modified ? ""
                                : " (the seed itself, as the file's time is unknown; any second "
                                  "with the same low 16 bits writes the same random block)");
    }
    return text + (is_valid(found) ? "valid data file\n" : "not a valid data file\n");
}

}  // namespace inspect
