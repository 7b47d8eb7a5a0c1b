// The tables against an independent reference: exact rational arithmetic with explicit
// rounding gave the values nearest to a truncation and the digest of the fixed sections.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "datafile/layout.h"
#include "datafile/writer.h"
#include "files.h"
#include "sha256.h"
#include "tables/movement.h"
#include "tables/palette.h"

// POSIX builds run the program; elsewhere (Windows, cross builds) the checks of the values
// themselves run on their own.
#ifdef YUXPLASM_BIN
#include "process_posix.h"
#endif

namespace {

// Double, x87 extended, quad and double-double arithmetic all come this close; a float
// anywhere in the chain does not.
constexpr tables::real tolerance = 1e-10L;

std::string digest_of(const std::string& text) {
    return sha256_hex(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

}  // namespace

TEST(reference_test, sha256_gives_the_published_digests) {
    EXPECT_EQ(digest_of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(digest_of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(digest_of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

// The values that come nearest to a whole number before they are truncated.
TEST(reference_test, values_nearest_to_a_truncation) {
    struct {
        const char* name;
        tables::real value, reference;
    } const cases[] = {
        {"movement 2840 r1", tables::movement_values(2840).r1, 98.9999999944343226L},
        {"movement 8520 r2", tables::movement_values(8520).r2, 1.00000002226270945L},
        {"movement 8520 r1", tables::movement_values(8520).r1, 1.00000005009109627L},
        {"movement 9929 offset", tables::movement_values(9929).offset, 24422.9999991418668L},
        {"movement 2474 offset", tables::movement_values(2474).offset, -2918.99999881172444L},
        {"palette 377 red", tables::palette_values(377).red, 31.0000081511673517L},
        {"palette 754 red", tables::palette_values(754).red, 31.0000326046604763L},
        {"palette 893 red", tables::palette_values(893).red, 33.9998201589775108L},
        {"palette 477 blue", tables::palette_values(477).blue, 36.000296542399501L},
        {"palette 647 green", tables::palette_values(647).green, 40.9996417006340145L},
    };
    for (const auto& c : cases)
        EXPECT_LE(std::fabs(c.value - c.reference), tolerance)
            << c.name << ": " << static_cast<double>(c.value) << " differs from the reference by "
            << static_cast<double>(c.value - c.reference);
}

// The movement and palette sections as the writers put them into a stream, in the test's
// own process: so they are checked wherever the tests run, under qemu and Wine too.
TEST(reference_test, fixed_sections_written_to_a_stream_have_the_reference_digest) {
    captured_stream out;
    datafile::write_movement(out.get(), [](std::uint32_t) {});
    datafile::write_palette(out.get(), [](std::uint32_t) {});
    const std::vector<unsigned char> bytes = out.bytes();
    ASSERT_EQ(bytes.size(), datafile::random_offset);
    EXPECT_EQ(sha256_hex(bytes.data(), bytes.size()), YUXPLASM_FIXED_SECTIONS_SHA256);
}

#ifdef YUXPLASM_BIN
// The movement and palette sections of a real run's file.
TEST(reference_test, fixed_sections_of_a_run_have_the_reference_digest) {
    temp_folder dir;
    const outcome run = run_program(YUXPLASM_BIN, dir.path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const auto file = file_bytes(dir.path() / datafile::name);
    ASSERT_EQ(file.size(), datafile::file_size);
    EXPECT_EQ(sha256_hex(file.data(), datafile::random_offset), YUXPLASM_FIXED_SECTIONS_SHA256);
}
#endif
