// The wording of the inspector's report: the size, a line per section, the likely time of
// generation, and the verdict.
#include "inspect/report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "datafile/layout.h"
#include "inspect/quote.h"

TEST(report_test, wrong_size_is_all_the_report_says) {
    const std::vector<unsigned char> zeros(datafile::file_size + 1, 0);
    const struct {
        std::size_t size;
        const char* shown;
    } cases[] = {{0, "0 bytes"},
                 {1, "1 byte"},
                 {2, "2 bytes"},
                 {datafile::file_size - 1, "108607 bytes"},
                 {datafile::file_size + 1, "108609 bytes"}};
    for (const auto& c : cases) {
        const inspect::findings found = inspect::check(zeros.data(), c.size);
        EXPECT_EQ(inspect::report("f", c.size, found, std::nullopt),
                  std::string("f: ") + c.shown +
                      ", but a data file is exactly 108608 bytes\nnot a valid data file\n");
    }
    // A file that never ends, such as a device, has no size to tell.
    EXPECT_EQ(inspect::report("/dev/zero", std::nullopt, inspect::findings{}, 1765000000),
              "/dev/zero: more than 108608 bytes, but a data file is exactly 108608 bytes\n"
              "not a valid data file\n");
}

// The findings are made by hand here, so that each line's wording is tested on its own.
TEST(report_test, each_section_has_its_line_and_a_seed_its_time) {
    inspect::findings valid;
    valid.size_ok = true;
    valid.seed = 12345;
    inspect::findings damaged;
    damaged.size_ok = true;
    damaged.movement = {3, 15, "offset", -13, -14, 62};
    damaged.palette = {1, 1023, "blue", 28, 0, 43071};
    damaged.random_too_large = 2;
    damaged.first_too_large = 5;
    damaged.first_too_large_value = 40000;
    inspect::findings no_seed;
    no_seed.size_ok = true;
    inspect::findings near = no_seed;
    near.nearest = inspect::near_seed{47360, 32767, 1234, 5679, 5678};
    inspect::findings above_and_near = near;
    above_and_near.random_too_large = 1;
    above_and_near.first_too_large = 1234;
    above_and_near.first_too_large_value = 38446;
    above_and_near.nearest = inspect::near_seed{47360, 32767, 1234, 38446, 5678};
    inspect::findings other_tables = valid;
    other_tables.movement = {3, 15, "offset", -13, -14, 62};
    const std::string whole =
        "movement section: all 10000 records match\n"
        "palette section: all 1024 entries match\n";
    const struct {
        const char* name;
        inspect::findings found;
        std::optional<std::time_t> modified;
        std::string text;
        // clang-format off
    } cases[] = {
        {"valid", valid, 1765000000,
         whole +
             "random section: all 32768 values in range, from seed 12345\n"
             "likely generated at 2025-12-05T19:19:21Z (the latest second with that seed, at or "
             "before the file's time 2025-12-06T05:46:40Z)\n"
             "to write this file again: SOURCE_DATE_EPOCH=1764962361 yuxplasm\n"
             "valid data file\n"},
        // With no file time, any second with the seed's low 16 bits will do: the seed itself.
        {"valid", valid, std::nullopt,
         whole +
             "random section: all 32768 values in range, from seed 12345\n"
             "to write this file again: SOURCE_DATE_EPOCH=12345 yuxplasm (the seed itself, as "
             "the file's time is unknown; any second with the same low 16 bits writes the same "
             "random block)\n"
             "valid data file\n"},
        // Tables that differ cannot be written again, but the random block can.
        {"other_tables", other_tables, 1765000003,
         "movement section: 3 of 10000 records differ; first: record 15, offset at byte 62: "
         "expected -13, found -14\n"
         "palette section: all 1024 entries match\n"
         "random section: all 32768 values in range, from seed 12345\n"
         "likely generated at 2025-12-05T19:19:21Z (the latest second with that seed, at or "
         "before the file's time 2025-12-06T05:46:43Z)\n"
         "to write its random block again: SOURCE_DATE_EPOCH=1764962361 yuxplasm\n"
         "not a valid data file\n"},
        // A file time before the seed's first second in 1970 gives a second before 1970.
        {"early", valid, 100,
         whole +
             "random section: all 32768 values in range, from seed 12345\n"
             "likely generated at 1969-12-31T09:13:29Z (the latest second with that seed, at or "
             "before the file's time 1970-01-01T00:01:40Z)\n"
             "to write this file again: SOURCE_DATE_EPOCH=-53191 yuxplasm\n"
             "valid data file\n"},
        // Dates are written for the years 0000 to 9999; a file time outside them is said to
        // be out of range, and a second before year 0000 is not written as a date.
        {"far", valid, 253402300800,
         whole +
             "random section: all 32768 values in range, from seed 12345\n"
             "likely generated: not told, for the file's time (253402300800 seconds from 1970) "
             "is out of the range this report prints, the years 0000 to 9999\n"
             "to write this file again: SOURCE_DATE_EPOCH=253402296377 yuxplasm\n"
             "valid data file\n"},
        {"latest", valid, std::numeric_limits<std::int64_t>::max(),
         whole +
             "random section: all 32768 values in range, from seed 12345\n"
             "likely generated: not told, for the file's time (9223372036854775807 seconds from "
             "1970) is out of the range this report prints, the years 0000 to 9999\n"
             "to write this file again: SOURCE_DATE_EPOCH=9223372036854722617 yuxplasm\n"
             "valid data file\n"},
        {"earliest", valid, std::numeric_limits<std::int64_t>::min(),
         whole +
             "random section: all 32768 values in range, from seed 12345\n"
             "likely generated: not told, for the file's time (-9223372036854775808 seconds from "
             "1970) is out of the range this report prints, the years 0000 to 9999\n"
             "to write this file again: SOURCE_DATE_EPOCH=12345 yuxplasm (the seed itself; any "
             "second with the same low 16 bits writes the same random block)\n"
             "valid data file\n"},
        {"year_zero", valid, -62167219200,
         whole +
             "random section: all 32768 values in range, from seed 12345\n"
             "likely generated before 0000-01-01T00:00:00Z, out of the range this report prints "
             "(the latest second with that seed, at or before the file's time "
             "0000-01-01T00:00:00Z)\n"
             "to write this file again: SOURCE_DATE_EPOCH=-62167240647 yuxplasm\n"
             "valid data file\n"},
        {"damaged", damaged, 1765000000,
         "movement section: 3 of 10000 records differ; first: record 15, offset at byte 62: "
         "expected -13, found -14\n"
         "palette section: 1 of 1024 entries differ; first: entry 1023, blue at byte 43071: "
         "expected 28, found 0\n"
         "random section: 2 of 32768 values above 32767; first: value 5 at byte 43082 is 40000\n"
         "not a valid data file\n"},
        // One wrong value: the seed that gives all the others, where they part, and the
        // latest second with that seed before the file's time, 1765000000 - 49984 + 47360.
        {"near", near, 1765000000,
         whole +
             "random section: value 1234 at byte 45540 is 5679 where seed 47360 gives 5678 (32767 "
             "of 32768 values from seed 47360)\n"
             "to write its random block again: SOURCE_DATE_EPOCH=1764997376 yuxplasm\n"
             "not a valid data file\n"},
        // A value above 32767 (5678 with its top bit set), and the same seed for the others.
        {"above_and_near", above_and_near, std::nullopt,
         whole +
             "random section: 1 of 32768 values above 32767; first: value 1234 at byte 45540 is "
             "38446\n"
             "random section: value 1234 at byte 45540 is 38446 where seed 47360 gives 5678 "
             "(32767 of 32768 values from seed 47360)\n"
             "to write its random block again: SOURCE_DATE_EPOCH=47360 yuxplasm (the seed itself, "
             "as the file's time is unknown; any second with the same low 16 bits writes the "
             "same random block)\n"
             "not a valid data file\n"},
        {"no_seed", no_seed, 1765000000,
         whole +
             "random section: values in range, but no seed from 0 to 65535 produces them\n"
             "not a valid data file\n"},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(inspect::report(c.name, datafile::file_size, c.found, c.modified),
                  std::string(c.name) + ": 108608 bytes\n" + c.text)
            << c.name;
}

// A name that is not plain text cannot forge a line of the report: it is quoted as GNU ls
// --quoting-style=shell-escape quotes it (expected values from ls 9.1 under C.UTF-8); every
// other name is shown as it is, blanks and quotes included.
TEST(report_test, names_that_are_not_plain_text_are_quoted) {
    // Names are UTF-8 on every system (on Windows, converted from the wide command line).
    const struct {
        std::string name, shown;
        // clang-format off
    } cases[] = {
        {"YUXSPLASM.DAT", "YUXSPLASM.DAT"},
        {"sp ace", "sp ace"},
        {"it's plain", "it's plain"},
        {"caf\xC3\xA9.dat", "caf\xC3\xA9.dat"},
        {"e\xCC\x81", "e\xCC\x81"},  // a combining accent
        {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"bad\nvalid data file\n.dat", "'bad'$'\\n''valid data file'$'\\n''.dat'"},
        {"\n", "''$'\\n'"},
        {"a\n\nb", "'a'$'\\n\\n''b'"},
        {"tab\there", "'tab'$'\\t''here'"},
        // Each named escape: a wrong letter would name another file when pasted into a shell.
        {"a\rb", "'a'$'\\r''b'"},
        {"a\ab", "'a'$'\\a''b'"},
        {"a\bb", "'a'$'\\b''b'"},
        {"a\vb", "'a'$'\\v''b'"},
        {"a\fb", "'a'$'\\f''b'"},
        {"\x01\x1F", "''$'\\001\\037'"},
        {"\x1B[31mred", "''$'\\033''[31mred'"},
        {"del\x7F", "'del'$'\\177'"},
        {"c1\xC2\x85x", "'c1'$'\\302\\205''x'"},                // a C1 control, NEL
        {"caf\xE9.dat", "'caf'$'\\351''.dat'"},                // Latin-1, not UTF-8
        {"\xFF", "''$'\\377'"},                                 // never in UTF-8
        // The bidirectional controls, which would reorder the line on screen: U+202A to
        // U+202E and U+2066 to U+2069; characters beside them, U+2027, U+202F and U+2070, are
        // shown as they are.
        {"a\xE2\x80\xAA" "b", "'a'$'\\342\\200\\252''b'"},
        {"a\xE2\x80\xAE" "fdp.exe", "'a'$'\\342\\200\\256''fdp.exe'"},
        {"\xE2\x81\xA6x\xE2\x81\xA9", "''$'\\342\\201\\246''x'$'\\342\\201\\251'"},
        {"\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xB0", "\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xB0"},
        {"\xE0\x80\x80over", "''$'\\340\\200\\200''over'"},      // an overlong form
        {"\xED\xA0\x80sur", "''$'\\355\\240\\200''sur'"},        // a surrogate
        {"\xF4\x90\x80\x80" "big", "''$'\\364\\220\\200\\200''big'"},  // past U+10FFFF
        {"cut\xE6\x97", "'cut'$'\\346\\227'"},  // a character cut short at the end
        // ls writes this one as '''a'\''b'$'\n', which a shell reads the same.
        {"a'b\n", "'a'\\''b'$'\\n'"},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(inspect::quoted(c.name), c.shown) << c.shown;

    // The report's first line holds the name, quoted: no line of it comes from the name.
    const std::string text =
        inspect::report("bad\nvalid data file\n.dat", 5, inspect::findings{}, std::nullopt);
    EXPECT_EQ(text,
              "'bad'$'\\n''valid data file'$'\\n''.dat': 5 bytes, but a data file is exactly "
              "108608 bytes\nnot a valid data file\n");
}

// Expected values from GNU date; leap days, both sides of 1970, the ends of a 32-bit time_t,
// and the ends of the years written as dates.
TEST(report_test, times_are_written_in_iso_8601_utc) {
    const struct {
        std::time_t t;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {-1, "1969-12-31T23:59:59Z"},
        {-86400, "1969-12-31T00:00:00Z"},
        {-86401, "1969-12-30T23:59:59Z"},
        {68169600, "1972-02-29T00:00:00Z"},
        {951782400, "2000-02-29T00:00:00Z"},
        {951868799, "2000-02-29T23:59:59Z"},
        {951868800, "2000-03-01T00:00:00Z"},
        {1765000000, "2025-12-06T05:46:40Z"},
        {2147483647, "2038-01-19T03:14:07Z"},
        {-2147483647 - 1, "1901-12-13T20:45:52Z"},
        // The first and last seconds written as dates, and year 0000's leap day.
        {-62167219200, "0000-01-01T00:00:00Z"},
        {-62162035201, "0000-02-29T23:59:59Z"},
        {253402300799, "9999-12-31T23:59:59Z"},
        // Beyond them, and to the ends of a 64-bit time_t: the plain count of seconds.
        {-62167219201, "-62167219201 seconds from 1970"},
        {253402300800, "253402300800 seconds from 1970"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807 seconds from 1970"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808 seconds from 1970"},
    };
    for (const auto& c : cases) EXPECT_EQ(inspect::iso_utc(c.t), c.text) << c.t;
}
