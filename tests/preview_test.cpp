// The preview's frames: the two layers' values and frames' pixels, worked out by hand from
// the patterns the module documents, on data files made for the purpose.
#include "preview/frame.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "datafile/layout.h"

namespace {

// The layers at cells worked out by hand: rings = fold(isqrt(64 (dx² + dy²))) with dx =
// column - 160, waves = fold(isqrt(36 (dx² + dy²))) with dx = column, or column - 320 from
// 160 on; dy = row - 150 for both; fold(t) = t % 256 below 128, else 255 - t % 256.
TEST(preview_test, layers_at_worked_out_cells) {
    struct {
        std::int32_t g;
        int rings, waves;
    } const cases[] = {
        // row 150 col 160. rings: centre. waves: dx -160, isqrt(921600) = 960, 960 % 256 = 192 -> 63
        {48160, 0, 63},
        // row 150 col 0. rings: dx -160, isqrt(1638400) = 1280, 1280 % 256 = 0. waves: centre
        {48000, 0, 0},
        // row 154 col 163. rings: 3, 4: isqrt(1600) = 40
        {49443, 40, 81},
        // row 154 col 3. waves: 3, 4: isqrt(900) = 30
        {49283, 23, 30},
        // row 147 col 316. waves: dx -4, dy -3: isqrt(900) = 30, across the grid's width
        {47356, 31, 30},
        // row 150 col 180. rings: isqrt(25600) = 160 -> 255 - 160 = 95
        {48180, 95, 72},
        // row 151 col 161. rings: isqrt(128) = 11, not a square
        {48481, 11, 69},
        // row 1 col 1. rings: 159, 149: isqrt(3038848) = 1743, % 256 = 207 -> 48.
        // waves: 1, 149: isqrt(799272) = 894, % 256 = 126
        {321, 48, 126},
        // row 99 col 119. waves: 119, 51: isqrt(603432) = 776, % 256 = 8
        {31799, 11, 8},
        // off the grid: -1 is its last cell, row 299 col 319 (rings as row 1 col 1 mirrored)
        {-1, 48, 126},
        // off the grid: 96000 cells on is the same cell
        {48160 + 96000, 0, 63},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(preview::rings(c.g), c.rings) << "grid offset " << c.g;
        EXPECT_EQ(preview::waves(c.g), c.waves) << "grid offset " << c.g;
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

// Lead 16060 is row 50 column 60, so screen cell (x, y) reads the first layer at row 50 + y,
// column 60 + x, and with offset -160 the second at row 50 + y, column x - 100: the rings'
// centre (row 150, column 160) is screen cell (100, 100), and so is the waves' (row 150,
// column 0).
constexpr record centred = {16060, -160};

// Each case: a frame, the record it alone has (every other record is (0, 0)), a screen cell
// and the pixel worked out by hand: entry (n + rings + waves) % 1024, each component c of
// it as 4c + c / 16.
TEST(preview_test, frames_take_their_record_and_palette_window) {
    struct {
        std::uint32_t n;
        record r;
        int x, y;
        std::array<int, 4> rgba;
    } const cases[] = {
        // rings 0 + waves 0: entry 7 = (7, 0, 0) -> (28, 0, 0)
        {7, centred, 100, 100, {28, 0, 0, 255}},
        // row 154 col 163: rings 40 (3, 4 from the centre); row 154 col 3: waves 30 (3, 4):
        // entry 7 + 70 = 77 = (13, 1, 0) -> (52, 4, 0)
        {7, centred, 103, 104, {52, 4, 0, 255}},
        // The screen row runs past column 319: (300, 100) reads the rings at 48360, row 151
        // col 40, dx -120 dy 1: isqrt(921664) = 960 -> 63, and the waves at 48200, row 150
        // col 200, dx -120: isqrt(518400) = 720 -> 47. Entry 7 + 110 = 117 = (53, 1, 0)
        // -> (215, 4, 0)
        {7, centred, 300, 100, {215, 4, 0, 255}},
        // The window wraps: entry (1000 + 70) % 1024 = 46 = (46, 0, 0) -> (186, 0, 0)
        {1000, centred, 103, 104, {186, 0, 0, 255}},
        // Points at the grid's far corners: lead 321 (row 1 col 1): rings 48; second point
        // 321 + 31478 = 31799 (row 99 col 119): waves 8. Entry 2 + 56 = 58 -> (235, 0, 0)
        {2, {321, 31478}, 0, 0, {235, 0, 0, 255}},
        // The last record: rings 0 + waves 0, entry 9999 % 1024 = 783 = (15, 12, 0) -> (60, 48, 0)
        {9999, centred, 100, 100, {60, 48, 0, 255}},
        // A damaged record off the grid: lead -32768 is cell 63232 (row 197 col 192): rings
        // 32, 47: isqrt(206912) = 454 -> 57; -65536 is cell 30464 (row 95 col 64): waves 64,
        // -55: isqrt(256356) = 506 -> 5. Entry 3 + 62 = 65 = (1, 1, 0) -> (4, 4, 0)
        {3, {-32768, -32768}, 0, 0, {4, 4, 0, 255}},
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
    file.set_entry(500, 64, 200, 62);
    EXPECT_EQ(file.pixel(500, 100, 100), (std::array<int, 4>{255, 255, 251, 255}));
}

// Frames go on in a loop of the 10000 records: frame 10007 is frame 7.
TEST(preview_test, frames_past_the_last_record_loop) {
    frame_file file;
    file.set_record(7, centred);
    EXPECT_EQ(file.pixel(10007, 103, 104), (std::array<int, 4>{52, 4, 0, 255}));
}

// Every pixel of a frame is written, opaque.
TEST(preview_test, every_pixel_is_written_opaque) {
    frame_file file;
    std::vector<std::uint8_t> rgba(4 * preview::width * preview::height, 0);
    preview::draw_frame(file.data(), 0, rgba.data());
    for (std::size_t k = 3; k < rgba.size(); k += 4) ASSERT_EQ(rgba[k], 255) << "pixel " << k / 4;
}

}  // namespace
