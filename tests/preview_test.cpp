// The preview's frames: the two layers' values and frames' pixels, worked out by hand from
// the patterns the module documents, on data files made for the purpose.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "datafile/layout.h"
#include "preview/frame.h"

namespace {

// The layers at cells worked out by hand: rings = fold(isqrt(dx² + dy²)) about row 150,
// column 220; ovals = fold(isqrt(dx² + 4 dy²)) about row 100, column 160; fold(t) = t % 256
// below 128, else 255 - t % 256.
TEST(preview_test, layers_at_worked_out_cells) {
    struct {
        int row, column;
        int rings, ovals;
    } const cases[] = {
        // rings: the centre. ovals: dx 60, dy 50: isqrt(13600) = 116
        {150, 220, 0, 116},
        // rings: dx 3, dy 4: isqrt(25) = 5
        {154, 223, 5, 125},
        // rings: dx 1, dy 1: isqrt(2) = 1, not a square
        {151, 221, 1, 118},
        // rings: dx 200: 255 - 200 = 55
        {150, 420, 55, 22},
        // rings: dx -220, dy -150: isqrt(70900) = 266, 266 % 256 = 10.
        // ovals: dx -160, dy -100: isqrt(25600 + 40000) = 256, 256 % 256 = 0
        {0, 0, 10, 0},
        // ovals: the centre
        {100, 160, 78, 0},
        // ovals: dx 4, dy 3: isqrt(16 + 36) = 7
        {103, 164, 73, 7},
        // ovals: dx 130: 255 - 130 = 125
        {100, 290, 86, 125},
        // the layers' last cell. rings: dx 419, dy 149: isqrt(197762) = 444, % 256 = 188 -> 67.
        // ovals: dx 479, dy 199: isqrt(387845) = 622, % 256 = 110
        {299, 639, 67, 110},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(preview::rings(c.row, c.column), c.rings) << c.row << ", " << c.column;
        EXPECT_EQ(preview::ovals(c.row, c.column), c.ovals) << c.row << ", " << c.column;
    }
}

struct record {
    std::int32_t lead, offset;
};

// A data file whose movement records are all (0, 0) but those given, and whose palette
// entry k is red k % 64, green k / 64, blue 0 (its number read off its colour), but those
// given. The random block stays zero.
class frame_file {
   public:
    frame_file() : bytes_(datafile::file_size, 0) {
        for (std::size_t k = 0; k < datafile::palette_entries; ++k)
            set_entry(k, static_cast<std::uint8_t>(k % 64), static_cast<std::uint8_t>(k / 64), 0);
    }
    void set_record(std::size_t k, record r) {
        put_word(datafile::movement_offset + 4 * k, r.lead);
        put_word(datafile::movement_offset + 4 * k + 2, r.offset);
    }
    void set_entry(std::size_t k, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        std::uint8_t* at = &bytes_[datafile::palette_offset + 3 * k];
        at[0] = red;
        at[1] = green;
        at[2] = blue;
    }
    // Frame n's pixel at (x, y) as red, green, blue, alpha.
    std::array<int, 4> pixel(std::uint32_t n, int x, int y) const {
        std::vector<std::uint8_t> rgba(4 * preview::width * preview::height);
        preview::draw_frame(bytes_.data(), n, rgba.data());
        const std::uint8_t* p = &rgba[4 * static_cast<std::size_t>(y * preview::width + x)];
        return {p[0], p[1], p[2], p[3]};
    }
    const std::uint8_t* data() const { return bytes_.data(); }

   private:
    void put_word(std::size_t at, std::int32_t word) {
        const auto bits = static_cast<std::uint32_t>(word);
        bytes_[at] = static_cast<std::uint8_t>(bits & 0xFFu);
        bytes_[at + 1] = static_cast<std::uint8_t>((bits >> 8) & 0xFFu);
    }
    std::vector<std::uint8_t> bytes_;
};

// Lead 16060 is row 50, column 60: screen cell (x, y) reads the rings at row 50 + y, column
// 60 + x, so their centre (150, 220) is screen cell (160, 100). Offset -15739 puts the
// second point at 321, row 1, column 1: the ovals' centre (100, 160) is screen cell (159, 99).
constexpr record centred = {16060, -15739};

// Each case: a frame, the record it alone has (every other record is (0, 0)), a screen cell
// and the pixel worked out by hand: entry (n + rings + ovals) % 1024, each component c of
// it as 4c + c / 16.
TEST(preview_test, frames_take_their_record_and_palette_window) {
    struct {
        std::uint32_t n;
        record r;
        int x, y;
        std::array<int, 4> rgba;
    } const cases[] = {
        // rings at (154, 223): 5 (3, 4 from the centre); ovals at (105, 164): dx 4, dy 5:
        // isqrt(116) = 10. Entry 7 + 15 = 22 = (22, 0, 0) -> (89, 0, 0)
        {7, centred, 163, 104, {89, 0, 0, 255}},
        // rings at (149, 219): isqrt(2) = 1; ovals at their centre: 0. Entry 8 -> (32, 0, 0)
        {7, centred, 159, 99, {32, 0, 0, 255}},
        // rings at (50, 60): dx -160, dy -100: isqrt(35600) = 188 -> 67; ovals at (1, 1):
        // dx -159, dy -99: isqrt(64485) = 253 -> 2. Entry 7 + 69 = 76 = (12, 1, 0) -> (48, 4, 0)
        {7, centred, 0, 0, {48, 4, 0, 255}},
        // The palette window wraps: entry (1000 + 69) % 1024 = 45 -> (182, 0, 0)
        {1000, centred, 0, 0, {182, 0, 0, 255}},
        // The last record: entry (9999 + 1) % 1024 = 784 = (16, 12, 0) -> (65, 48, 0)
        {9999, centred, 159, 99, {65, 48, 0, 255}},
        // The movement grid's far corners: lead 321 (row 1, column 1) and 321 + 31478 =
        // 31799 (row 99, column 119). At (319, 199) the rings at (200, 320): dx 100, dy 50:
        // isqrt(12500) = 111; the ovals at (298, 438): dx 278, dy 198: isqrt(234100) = 483,
        // % 256 = 227 -> 28. Entry 2 + 139 = 141 = (13, 2, 0) -> (52, 8, 0)
        {2, {321, 31478}, 319, 199, {52, 8, 0, 255}},
        // Damaged records, off the grid. Lead -32768 is row floor(-102.4) = -103, 97 modulo
        // 100, column -32768 + 103 × 320 = 192; -65536 is row -205, 95 modulo 100, column 64.
        // Rings at (97, 192): dx -28, dy -53: isqrt(3593) = 59; ovals at (95, 64): dx -96,
        // dy -5: isqrt(9316) = 96. Entry 3 + 155 = 158 = (30, 2, 0) -> (121, 8, 0)
        {3, {-32768, -32768}, 0, 0, {121, 8, 0, 255}},
        // Lead 32767 is row 102, 2 modulo 100, column 127; 65534 is row 204, 4 modulo 100,
        // column 254. At (319, 199) the rings at (201, 446): dx 226, dy 51: isqrt(53677) =
        // 231 -> 24; the ovals at (203, 573): dx 413, dy 103: isqrt(213005) = 461, % 256 = 205
        // -> 50. Entry 4 + 74 = 78 = (14, 1, 0) -> (56, 4, 0)
        {4, {32767, 32767}, 319, 199, {56, 4, 0, 255}},
    };
    for (const auto& c : cases) {
        frame_file file;
        file.set_record(c.n, c.r);
        EXPECT_EQ(file.pixel(c.n, c.x, c.y), c.rgba)
            << "frame " << c.n << " at (" << c.x << ", " << c.y << ")";
    }
}

// A component above 63, in a damaged file, shows at the top of the scale, as in the PNG
// export; 62 is 4 × 62 + 3.
TEST(preview_test, components_above_63_clamp) {
    frame_file file;
    file.set_record(500, centred);
    file.set_entry(501, 64, 200, 62);  // rings 1 + ovals 0 at (159, 99)
    EXPECT_EQ(file.pixel(500, 159, 99), (std::array<int, 4>{255, 255, 251, 255}));
}

// Frames go on in a loop of the 10000 records: frame 10007 is frame 7.
TEST(preview_test, frames_past_the_last_record_loop) {
    frame_file file;
    file.set_record(7, centred);
    EXPECT_EQ(file.pixel(10007, 163, 104), (std::array<int, 4>{89, 0, 0, 255}));
}

// Every pixel of a frame is written, opaque.
TEST(preview_test, every_pixel_is_written_opaque) {
    frame_file file;
    std::vector<std::uint8_t> rgba(4 * preview::width * preview::height, 0);
    preview::draw_frame(file.data(), 0, rgba.data());
    for (std::size_t k = 3; k < rgba.size(); k += 4) ASSERT_EQ(rgba[k], 255) << "pixel " << k / 4;
}

}  // namespace
