// SOURCE_DATE_EPOCH's text: the seconds it names and the seeds they give, and what is refused.
#include "app/clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "files.h"
#include "tables/random.h"

TEST(clock_test, values_give_their_seconds_and_seeds) {
    const struct {
        const char* text;
        std::int64_t seconds;
        std::uint16_t seed;
    } cases[] = {
        {"0", 0, 0},
        {"1", 1, 1},
        {"-1", -1, 65535},
        {"65535", 65535, 65535},
        {"65536", 65536, 0},
        {"2147483648", 2147483648, 0},     // 2^31: past 2038
        {"4294967301", 4294967301, 5},     // 2^32 + 5: past 2106
        {"4323283200", 4323283200, 4352},  // 2107-01-01T00:00:00Z
        {"-65537", -65537, 65535},
        {"-0", 0, 0},
        {"0042", 42, 42},
        {"9223372036854775807", INT64_MAX, 65535},
        {"-9223372036854775808", INT64_MIN, 0},
    };
    for (const auto& c : cases) {
        const auto seconds = app::parse_epoch(c.text);
        ASSERT_TRUE(seconds.has_value()) << c.text;
        EXPECT_EQ(static_cast<std::int64_t>(*seconds), c.seconds) << c.text;
        EXPECT_EQ(tables::clock_seed(*seconds), c.seed) << c.text;
    }
}

TEST(clock_test, anything_but_a_sign_and_digits_within_64_bits_is_refused) {
    const char* const cases[] = {
        "",
        "-",
        "+1",
        " 1",
        "1 ",
        "1\n",
        "1.5",
        "1e3",
        "0x10",
        "12abc",
        "--1",
        "1-",
        "abc",
        // Digits and minus signs of other scripts, which a code page may turn into ASCII ones.
        "\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93",  // １２３, fullwidth
        "\xE2\x88\x92\x31",                      // −1, U+2212 MINUS SIGN
        "\xEF\xBC\x8D\xEF\xBC\x91",              // －１, fullwidth
        "\xD9\xA1\xD9\xA2\xD9\xA3",              // ١٢٣, Arabic-Indic
        "\xF0\x9D\x9F\x8F",                      // 𝟏, mathematical bold
        "9223372036854775808",                   // INT64_MAX + 1
        "-9223372036854775809",                  // INT64_MIN - 1
        "99999999999999999999999",
    };
    for (const char* text : cases)
        EXPECT_FALSE(app::parse_epoch(text).has_value()) << '"' << text << '"';
    // A text is taken whole: digits before a NUL are not a number of seconds.
    using namespace std::string_literals;
    EXPECT_FALSE(app::parse_epoch("12\0xyz"s).has_value());
    EXPECT_FALSE(app::parse_epoch("12\0"s).has_value());
}

namespace {

// The refusal's line for a value, read back from the file it was printed to.
std::string refusal_of(const std::string& value) {
    temp_folder dir;
    const auto path = dir.path() / "refusal";
    std::FILE* out = std::fopen(path.string().c_str(), "wb");
    if (!out) throw std::runtime_error("cannot open " + path.string());
    app::print_epoch_refusal(value, out);
    std::fclose(out);
    return text_of(path);
}

}  // namespace

TEST(clock_test, the_refusal_names_the_variable_and_shows_the_value_on_one_line) {
    const std::string reason =
        "\" is not a whole number of seconds since 1970 (an optional '-' and the digits 0 to 9, "
        "within a 64-bit time_t)\n";
    const struct {
        std::string value;
        std::string shown;
    } cases[] = {
        {"abc", "abc"},
        {"1.5", "1.5"},
        {" 1", " 1"},
        {"1\n", "1\\x0A"},
        {std::string("12\0xyz", 6), "12\\x00xyz"},
        {"\t\x7F~", "\\x09\\x7F~"},
        // Printable UTF-8 as it is given; controls, bidirectional controls and bytes that are
        // not UTF-8 escaped.
        {"\xEF\xBC\x91\xEF\xBC\x92", "\xEF\xBC\x91\xEF\xBC\x92"},
        {"\xE2\x88\x92\x31", "\xE2\x88\x92\x31"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"1\xE2\x80\xAE\x32", "1\\xE2\\x80\\xAE2"},
        {"\xC2\x85", "\\xC2\\x85"},
        {"\xFF\x31\xEF\xBC", "\\xFF1\\xEF\\xBC"},
        {"\"quoted\"", "\"quoted\""},
        {std::string(100000, '9') + "x", std::string(100000, '9') + "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal_of(c.value), "yuxplasm: SOURCE_DATE_EPOCH=\"" + c.shown + reason)
            << c.shown.substr(0, 40);
}
