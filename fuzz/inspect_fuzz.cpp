// libFuzzer target: byte edits of a valid data file, checked and reported on by the
// inspector, whose report must name exactly the sections the edits changed.
//
// An input is a list of edits, four bytes each: the section (first byte modulo 3: movement,
// palette, random; its top bit set to count from the section's end), a 16-bit position in
// it, low byte first, taken modulo its length, and the byte to put there. Counting from
// either end keeps the first and last bytes of every section a small number away. An input
// of exactly the size of a data file (as make_corpus writes most of the corpus) is the file
// itself instead.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "datafile/layout.h"
#include "datafile/reader.h"
#include "inspect/check.h"
#include "inspect/format.h"
#include "inspect/report.h"
#include "random_reference.h"
#include "sha256.h"
#include "tables/movement.h"
#include "tables/palette.h"

namespace {

using bytes = std::vector<unsigned char>;

constexpr std::uint16_t base_seed = 19587;
constexpr std::size_t edit_size = 4;

void set_word(bytes& b, std::size_t at, unsigned value) {
    b[at] = static_cast<unsigned char>(value & 0xFF);
    b[at + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

int word_at(const bytes& b, std::size_t at) { return datafile::signed_word(&b[at]); }

// The random section a generator started at seed writes, drawn from the tests' reference
// recurrence (tests/random_reference.h), which shares no code with the program's.
bytes random_section(std::uint16_t seed) {
    bytes section(datafile::random_length);
    std::uint64_t state = seed;
    for (std::size_t k = 0; k < datafile::random_values; ++k)
        set_word(section, 2 * k, reference_next_random(state));
    return section;
}

// The file the generator writes when the clock gives base_seed: its movement and palette
// sections from the program's own table functions, laid out here rather than by the data
// file's writers, and held to the reference digest of an exact computation before any input
// is judged by them; its random section from the reference recurrence.
const bytes& base_file() {
    static const bytes file = [] {
        bytes b(datafile::file_size);
        for (std::uint32_t k = 0; k < datafile::movement_records; ++k) {
            const tables::movement_record r = tables::movement(k);
            set_word(b, 4 * k, static_cast<std::uint16_t>(r.lead));
            set_word(b, 4 * k + 2, static_cast<std::uint16_t>(r.offset));
        }
        for (std::size_t k = 0; k < datafile::palette_entries; ++k) {
            const tables::palette_entry e = tables::palette(static_cast<std::uint32_t>(k));
            b[datafile::palette_offset + 3 * k] = e.red;
            b[datafile::palette_offset + 3 * k + 1] = e.green;
            b[datafile::palette_offset + 3 * k + 2] = e.blue;
        }
        if (sha256_hex(b.data(), datafile::random_offset) != YUXPLASM_FIXED_SECTIONS_SHA256) {
            std::fputs("the tables do not have the reference digest\n", stderr);
            std::abort();
        }
        const bytes random = random_section(base_seed);
        std::copy(random.begin(), random.end(), b.begin() + datafile::random_offset);
        return b;
    }();
    return file;
}

bytes decode(const std::uint8_t* data, std::size_t size) {
    if (size == datafile::file_size) return bytes(data, data + size);
    bytes file = base_file();
    const std::size_t starts[] = {datafile::movement_offset, datafile::palette_offset,
                                  datafile::random_offset};
    const std::size_t lengths[] = {datafile::movement_length, datafile::palette_length,
                                   datafile::random_length};
    for (std::size_t at = 0; at + edit_size <= size; at += edit_size) {
        const std::size_t section = data[at] % 3u;
        const bool from_end = (data[at] & 0x80) != 0;
        const std::size_t index =
            (std::size_t{data[at + 1]} | std::size_t{data[at + 2]} << 8) % lengths[section];
        const std::size_t offset =
            starts[section] + (from_end ? lengths[section] - 1 - index : index);
        file[offset] = data[at + 3];
    }
    return file;
}

// What the report must say of each section, worked out from where the file differs from
// the base file.
std::string movement_line(const bytes& f) {
    const bytes& base = base_file();
    std::size_t count = 0, first = 0;
    for (std::size_t k = 0; k < datafile::movement_records; ++k)
        if (std::memcmp(&f[4 * k], &base[4 * k], 4) != 0 && count++ == 0) first = k;
    if (count == 0) return "movement section: all 10000 records match\n";
    const std::size_t at = 4 * first + (word_at(f, 4 * first) == word_at(base, 4 * first) ? 2 : 0);
    return inspect::format(
        "movement section: %zu of 10000 records differ; first: record %zu, %s at byte %zu: "
        "expected %d, found %d\n",
        count, first, at % 4 == 0 ? "lead" : "offset", at, word_at(base, at), word_at(f, at));
}

std::string palette_line(const bytes& f) {
    const bytes& base = base_file();
    const char* names[] = {"red", "green", "blue"};
    std::size_t count = 0, first = 0;
    for (std::size_t k = 0; k < datafile::palette_entries; ++k) {
        const std::size_t at = datafile::palette_offset + 3 * k;
        if (std::memcmp(&f[at], &base[at], 3) != 0 && count++ == 0) first = k;
    }
    if (count == 0) return "palette section: all 1024 entries match\n";
    std::size_t at = datafile::palette_offset + 3 * first;
    std::size_t c = 0;
    while (f[at + c] == base[at + c]) ++c;
    return inspect::format(
        "palette section: %zu of 1024 entries differ; first: entry %zu, %s at byte %zu: "
        "expected %d, found %d\n",
        count, first, names[c], at + c, base[at + c], f[at + c]);
}

// The seed whose stream the random section is, tried seed by seed with the reference
// stream.
std::optional<std::uint16_t> stream_seed(const bytes& f) {
    const bytes section(f.begin() + datafile::random_offset, f.end());
    const unsigned first = datafile::unsigned_word(section.data());
    for (std::uint32_t seed = 0; seed <= 0xFFFF; ++seed) {
        std::uint64_t state = seed;
        if (reference_next_random(state) == first &&
            random_section(static_cast<std::uint16_t>(seed)) == section)
            return static_cast<std::uint16_t>(seed);
    }
    return std::nullopt;
}

// The report's line for a random section that seed gives more than half of but not whole:
// the first value where they part and how many agree. Empty when it gives no more than half,
// or, as the manual page says, none of the values at every 256th place.
std::string nearest_line(const bytes& f, std::uint16_t seed) {
    const bytes stream = random_section(seed);
    std::size_t matches = 0, first = datafile::random_values;
    bool sampled = false;
    for (std::size_t k = 0; k < datafile::random_values; ++k) {
        const std::size_t at = 2 * k;
        if (f[datafile::random_offset + at] == stream[at] &&
            f[datafile::random_offset + at + 1] == stream[at + 1]) {
            ++matches;
            sampled = sampled || k % 256 == 0;
        } else if (first == datafile::random_values) {
            first = k;
        }
    }
    if (matches <= datafile::random_values / 2 || !sampled) return "";
    return inspect::format(
        "random section: value %zu at byte %zu is %u where seed %u gives %u (%zu of 32768 "
        "values from seed %u)\n",
        first, datafile::random_offset + 2 * first,
        datafile::unsigned_word(&f[datafile::random_offset + 2 * first]),
        static_cast<unsigned>(seed), datafile::unsigned_word(&stream[2 * first]), matches,
        static_cast<unsigned>(seed));
}

// The seed the report names as the nearest, if it names one.
std::optional<std::uint16_t> named_seed(const std::string& report) {
    const std::string mark = " values from seed ";
    const std::size_t at = report.find(mark);
    if (at == std::string::npos) return std::nullopt;
    return static_cast<std::uint16_t>(std::strtoul(report.c_str() + at + mark.size(), nullptr, 10));
}

[[noreturn]] void fail(const char* what, const std::string& expected, const std::string& report) {
    std::fprintf(stderr, "%s\nexpected:\n%s\nreport:\n%s\n", what, expected.c_str(),
                 report.c_str());
    std::abort();
}

bool starts_with(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bytes file = decode(data, size);
    const inspect::findings found = inspect::check(file.data(), file.size());
    const std::string report = inspect::report("fuzz.dat", file.size(), found, 1765000000);

    std::string expected = "fuzz.dat: 108608 bytes\n" + movement_line(file) + palette_line(file);
    std::size_t above = 0, first_above = 0;
    for (std::size_t k = 0; k < datafile::random_values; ++k)
        if (file[datafile::random_offset + 2 * k + 1] & 0x80 && above++ == 0) first_above = k;
    std::optional<std::uint16_t> seed;
    std::string near;
    if (above > 0) {
        expected += inspect::format(
            "random section: %zu of 32768 values above 32767; first: value %zu at byte %zu is "
            "%u\n",
            above, first_above, datafile::random_offset + 2 * first_above,
            datafile::unsigned_word(&file[datafile::random_offset + 2 * first_above]));
    } else if ((seed = stream_seed(file))) {
        expected +=
            inspect::format("random section: all 32768 values in range, from seed %u\n", *seed);
    }
    if (!seed) {
        // The edits keep most of base_seed's stream, or a whole file may come near another
        // seed's, which the report's own choice is then checked against.
        near = nearest_line(file, base_seed);
        if (near.empty() && named_seed(report)) near = nearest_line(file, *named_seed(report));
        if (near.empty() && above == 0)
            expected +=
                "random section: values in range, but no seed from 0 to 65535 produces them\n";
        expected += near;
    }
    if (!starts_with(report, expected)) fail("the sections are misreported", expected, report);

    // Valid exactly when the file is what the generator writes for the seed found.
    bytes fresh;
    if (seed) {
        fresh = base_file();
        const bytes random = random_section(*seed);
        std::copy(random.begin(), random.end(), fresh.begin() + datafile::random_offset);
    }
    const bool generated = seed && file == fresh;
    const std::string verdict = generated ? "valid data file\n" : "not a valid data file\n";
    // After the sections, when a seed was found: the likely time of generation and the
    // command that writes the file (or its random block) again with a second of that seed;
    // when one was named as the nearest, the command alone; then the verdict.
    const std::optional<std::uint16_t> again_seed = seed ? seed : named_seed(near);
    const std::string rest = report.substr(expected.size());
    const bool dated = starts_with(rest, "likely generated at ");
    const std::string after_date = dated ? rest.substr(rest.find('\n') + 1) : rest;
    const std::string command = inspect::format("to write %s again: SOURCE_DATE_EPOCH=",
                                                generated ? "this file" : "its random block");
    const bool again = starts_with(after_date, command);
    const std::string last = again ? after_date.substr(after_date.find('\n') + 1) : after_date;
    if (dated != seed.has_value() || again != again_seed.has_value() || last != verdict ||
        inspect::is_valid(found) != generated)
        fail("the verdict is wrong", expected + "..." + verdict, report);
    if (again &&
        (std::stoll(after_date.substr(command.size())) % 65536 + 65536) % 65536 != *again_seed)
        fail("the command names a second of another seed", expected, report);
    return 0;
}
