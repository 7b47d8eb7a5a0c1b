// Wording the inspector's report: one line per section, then the verdict.
#include "inspect/report.h"

#include "datafile/layout.h"
#include "inspect/format.h"
#include "inspect/quote.h"

namespace inspect {

namespace {

std::string describe(const char* section, const char* items, std::size_t total, const char* item,
                     const mismatch& m) {
    if (m.count == 0) return format("%s section: all %zu %s match\n", section, total, items);
    return format(
        "%s section: %zu of %zu %s differ; first: %s %zu, %s at byte %zu: expected %ld, found "
        "%ld\n",
        section, m.count, total, items, item, m.item, m.field, m.byte, m.expected, m.found);
}

// The first and last seconds the report writes as dates: the years 0000 to 9999, the ones
// ISO 8601 writes with four digits.
constexpr long long first_dated = -62167219200;  // 0000-01-01T00:00:00Z
constexpr long long last_dated = 253402300799;   // 9999-12-31T23:59:59Z

// Whether the report writes a second since 1970 as a date.
bool has_date(std::int64_t t) { return t >= first_dated && t <= last_dated; }

std::string describe_generation(std::int64_t modified, std::uint16_t seed) {
    if (!has_date(modified))
        return "likely generated: not told, for the file's time (" + iso_utc(modified) +
               ") is out of the range this report prints, the years 0000 to 9999\n";
    const std::string basis = " (the latest second with that seed, at or before the file's time " +
                              iso_utc(modified) + ")\n";
    const std::optional<std::int64_t> likely = likely_generation_time(modified, seed);
    if (!likely || !has_date(*likely))
        return "likely generated before 0000-01-01T00:00:00Z, out of the range this report "
               "prints" +
               basis;
    return "likely generated at " + iso_utc(*likely) + basis;
}

// The command that writes the file (or its random block) again with seed, the one found or
// the nearest. Any second with the seed's low 16 bits writes the same random block: the
// likely second, or the seed itself where there is none.
std::string describe_again(const findings& found, std::uint16_t seed,
                           std::optional<std::int64_t> modified) {
    const std::optional<std::int64_t> likely =
        modified ? likely_generation_time(*modified, seed) : std::nullopt;
    const char* why = "";
    if (!modified)
        why =
            " (the seed itself, as the file's time is unknown; any second with the same low "
            "16 bits writes the same random block)";
    else if (!likely)
        why =
            " (the seed itself; any second with the same low 16 bits writes the same random "
            "block)";
    return format("to write %s again: SOURCE_DATE_EPOCH=%lld yuxplasm%s\n",
                  is_valid(found) ? "this file" : "its random block",
                  static_cast<long long>(again_seed_time(seed, modified)), why);
}

// Values above 32767, if any, then the seed that gives most of the others and the command
// that writes its random block, the repair.
std::string describe_damaged_random(const findings& found, std::optional<std::int64_t> modified) {
    std::string text;
    if (found.random_too_large > 0)
        text = format(
            "random section: %zu of %zu values above %u; first: value %zu at byte %zu is %u\n",
            found.random_too_large, datafile::random_values, datafile::max_random_value,
            found.first_too_large, datafile::random_value_byte(found.first_too_large),
            found.first_too_large_value);
    if (!found.nearest) {
        if (found.random_too_large > 0) return text;
        return "random section: values in range, but no seed from 0 to 65535 produces them\n";
    }
    const near_seed& n = *found.nearest;
    text += format(
        "random section: value %zu at byte %zu is %u where seed %u gives %u (%zu of %zu "
        "values from seed %u)\n",
        n.first_differing, datafile::random_value_byte(n.first_differing), n.found,
        static_cast<unsigned>(n.seed), n.expected, n.matches, datafile::random_values,
        static_cast<unsigned>(n.seed));
    return text + describe_again(found, n.seed, modified);
}

std::string describe_random(const findings& found, std::optional<std::int64_t> modified) {
    if (!found.seed) return describe_damaged_random(found, modified);
    std::string text = format("random section: all %zu values in range, from seed %u\n",
                              datafile::random_values, static_cast<unsigned>(*found.seed));
    if (modified) text += describe_generation(*modified, *found.seed);
    return text + describe_again(found, *found.seed, modified);
}

}  // namespace

std::int64_t again_seed_time(std::uint16_t seed, std::optional<std::int64_t> modified) {
    const std::optional<std::int64_t> likely =
        modified ? likely_generation_time(*modified, seed) : std::nullopt;
    return likely ? *likely : seed;
}

// Days since 1970-01-01 become a date of the proleptic Gregorian calendar by counting in
// 400-year eras of 146097 days, each starting on 1 March so that the leap day ends a year.
std::string iso_utc(std::int64_t t) {
    const long long seconds = t;
    if (!has_date(t)) return format("%lld seconds from 1970", seconds);
    const bool before_midnight = seconds % 86400 < 0;  // in a day that began before 1970
    const long long days = seconds / 86400 - (before_midnight ? 1 : 0);
    const long long second_of_day = seconds % 86400 + (before_midnight ? 86400 : 0);
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long day_of_era = z - era * 146097;
    const long long year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const long long day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const long long month_index = (5 * day_of_year + 2) / 153;  // 0 is March
    const long long day = day_of_year - (153 * month_index + 2) / 5 + 1;
    const long long month = month_index < 10 ? month_index + 3 : month_index - 9;
    const long long year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    return format("%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", year, month, day,
                  second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60);
}

std::string report(const std::string& name, std::optional<std::uintmax_t> file_size,
                   const findings& found, std::optional<std::int64_t> modified) {
    std::string text = quoted(name) + ": ";
    if (!found.size_ok) {
        text += file_size ? format(*file_size == 1 ? "%ju byte" : "%ju bytes", *file_size)
                          : format("more than %zu bytes", datafile::file_size);
        text += format(", but a data file is exactly %zu bytes\n", datafile::file_size);
        return text + "not a valid data file\n";
    }
    text += format("%zu bytes\n", datafile::file_size);
    text += describe("movement", "records", datafile::movement_records, "record", found.movement);
    text += describe("palette", "entries", datafile::palette_entries, "entry", found.palette);
    text += describe_random(found, modified);
    return text + (is_valid(found) ? "valid data file\n" : "not a valid data file\n");
}

}  // namespace inspect
