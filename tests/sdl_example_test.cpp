// The SDL example run under SDL's offscreen video driver: each frame it reads back from its
// renderer must be the preview's, pixel for pixel, its screenshot must be its own frame, and a
// missing or short file must stop it with one line.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "datafile/layout.h"
#include "files.h"
#include "png_reader.h"
#include "preview/frame.h"
#include "process.h"

namespace fs = std::filesystem;

namespace {

// Empty when configuring found no SDL2.
const std::string plasma_sdl = YUXPLASM_PLASMA_SDL;
const fs::path example_dir = YUXPLASM_SDL_EXAMPLE_DIR;

constexpr std::size_t pixels = static_cast<std::size_t>(preview::width) * preview::height;
const std::string ppm_header = "P6\n320 200\n255\n";

// Runs the example with SDL's offscreen video driver, which needs no display.
outcome run_example(const fs::path& dir, const std::vector<std::string>& args) {
    std::vector<std::string> env_args{"SDL_VIDEODRIVER=offscreen", plasma_sdl};
    env_args.insert(env_args.end(), args.begin(), args.end());
    return run_program("/usr/bin/env", dir, env_args);
}

// The preview's frame n of a file, as RGB.
std::vector<unsigned char> preview_rgb(const std::vector<unsigned char>& file, std::uint32_t n) {
    std::vector<std::uint8_t> rgba(4 * pixels);
    preview::draw_frame(file.data(), n, rgba.data());
    std::vector<unsigned char> rgb;
    for (std::size_t k = 0; k < pixels; ++k) rgb.insert(rgb.end(), &rgba[4 * k], &rgba[4 * k + 3]);
    return rgb;
}

// Where two RGB pictures first differ, with both colours; empty when they are the same.
std::string first_difference(const std::vector<unsigned char>& expected,
                             const std::vector<unsigned char>& found) {
    if (found.size() != expected.size())
        return std::to_string(found.size()) + " bytes of pixels, not " +
               std::to_string(expected.size());
    for (std::size_t k = 0; k < pixels; ++k)
        for (std::size_t c = 0; c < 3; ++c)
            if (expected[3 * k + c] != found[3 * k + c]) {
                const auto colour = [k](const std::vector<unsigned char>& rgb) {
                    return std::to_string(rgb[3 * k]) + " " + std::to_string(rgb[3 * k + 1]) + " " +
                           std::to_string(rgb[3 * k + 2]);
                };
                return "pixel (" + std::to_string(k % preview::width) + ", " +
                       std::to_string(k / preview::width) + ") is " + colour(found) + ", not " +
                       colour(expected);
            }
    return "";
}

// Frame n as the example draws it from the file in dir, read back from its renderer.
std::vector<unsigned char> example_rgb(const fs::path& dir, const std::string& file,
                                       std::uint32_t n) {
    const outcome run = run_example(dir, {"--frame", std::to_string(n), "frame.ppm", file});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    if (run.status != 0) return {};
    const std::vector<unsigned char> ppm = file_bytes(dir / "frame.ppm");
    EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + static_cast<std::ptrdiff_t>(
                                                         std::min(ppm.size(), ppm_header.size()))),
              ppm_header);
    return {ppm.begin() + static_cast<std::ptrdiff_t>(std::min(ppm.size(), ppm_header.size())),
            ppm.end()};
}

// A word written low byte first over the file's bytes.
void put_word(std::vector<unsigned char>& file, std::size_t at, std::int32_t value) {
    file[at] = static_cast<unsigned char>(value & 0xFF);
    file[at + 1] = static_cast<unsigned char>(value >> 8 & 0xFF);
}

class sdl_example_test : public ::testing::Test {
   protected:
    void SetUp() override {
        if (plasma_sdl.empty()) GTEST_SKIP() << "SDL2 not found (libsdl2-dev): no plasma-sdl";
    }
    temp_folder folder;
    const std::vector<unsigned char>& fresh = generated_once(YUXPLASM_BIN).bytes;
};

const std::uint32_t frames[] = {0, 1, 69, 5000, 9999};

TEST_F(sdl_example_test, frames_equal_the_preview) {
    write_bytes(folder.path() / "FRESH.DAT", fresh);
    // Records whose points leave the grid, of the frames compared: beyond its rows above and
    // below, and its columns right to its last.
    // clang-format off
    struct { std::uint32_t record; std::int32_t lead, offset; } const off_grid[] = {
        {1,    -32768, -32768},  // both points above the grid's first row
        {69,    32767,  32767},  // both below its last
        {5000,      0,     -1},  // the second point on row -1, column 319
        {9999,  31999,      0},  // row 99, column 319
    };
    // clang-format on
    std::vector<unsigned char> damaged = fresh;
    for (const auto& r : off_grid) {
        put_word(damaged, datafile::movement_record_byte(r.record), r.lead);
        put_word(damaged, datafile::movement_record_byte(r.record) + 2, r.offset);
    }
    write_bytes(folder.path() / "OFFGRID.DAT", damaged);

    for (const std::uint32_t n : frames) {
        EXPECT_EQ(
            first_difference(preview_rgb(fresh, n), example_rgb(folder.path(), "FRESH.DAT", n)), "")
            << "frame " << n;
        EXPECT_EQ(
            first_difference(preview_rgb(damaged, n), example_rgb(folder.path(), "OFFGRID.DAT", n)),
            "")
            << "frame " << n << " of a file whose records leave the grid";
    }
}

// The example's folder holds one screenshot, plasma-sdl-N.png, of its frame N.
TEST_F(sdl_example_test, screenshot_is_its_own_frame) {
    std::vector<fs::path> shots;
    for (const fs::directory_entry& e : fs::directory_iterator(example_dir))
        if (e.path().extension() == ".png") shots.push_back(e.path());
    ASSERT_EQ(shots.size(), 1u) << "one PNG in " << example_dir;
    const std::string stem = shots[0].stem().string(), prefix = "plasma-sdl-";
    ASSERT_EQ(stem.rfind(prefix, 0), 0u) << shots[0];
    const std::uint32_t n = static_cast<std::uint32_t>(std::stoul(stem.substr(prefix.size())));

    png_picture shown;
    std::string why;
    ASSERT_TRUE(decode_png(file_bytes(shots[0]), 3, shown, why)) << shots[0] << ": " << why;
    ASSERT_EQ(shown.width, preview::width);
    ASSERT_EQ(shown.height, preview::height);
    write_bytes(folder.path() / "YUXSPLASM.DAT", fresh);
    EXPECT_EQ(first_difference(example_rgb(folder.path(), "YUXSPLASM.DAT", n), shown.pixels), "")
        << shots[0] << " is not frame " << n;
}

// A file that is missing or not a data file's size: one line, status 1, nothing written.
TEST_F(sdl_example_test, refuses_a_missing_or_short_file) {
    const std::string size_error = ", but a data file is exactly 108608 bytes\n";
    const std::vector<unsigned char> short_file(fresh.begin(), fresh.end() - 1);
    std::vector<unsigned char> long_file = fresh;
    long_file.push_back(0);
    write_bytes(folder.path() / "SHORT.DAT", short_file);
    write_bytes(folder.path() / "EMPTY.DAT", {});
    write_bytes(folder.path() / "LONG.DAT", long_file);
    struct {
        std::vector<std::string> args;
        std::string err;
    } const cases[] = {
        {{}, "plasma-sdl: YUXSPLASM.DAT: No such file or directory\n"},
        {{"NONE.DAT"}, "plasma-sdl: NONE.DAT: No such file or directory\n"},
        {{"--frame", "0", "out.ppm"}, "plasma-sdl: YUXSPLASM.DAT: No such file or directory\n"},
        {{"SHORT.DAT"}, "plasma-sdl: SHORT.DAT: 108607 bytes" + size_error},
        {{"--frame", "5", "out.ppm", "SHORT.DAT"},
         "plasma-sdl: SHORT.DAT: 108607 bytes" + size_error},
        {{"EMPTY.DAT"}, "plasma-sdl: EMPTY.DAT: 0 bytes" + size_error},
        {{"LONG.DAT"}, "plasma-sdl: LONG.DAT: more than 108608 bytes" + size_error},
    };
    for (const auto& c : cases) {
        const outcome run = run_example(folder.path(), c.args);
        const std::string line = c.args.empty() ? "no arguments" : c.args.back();
        EXPECT_EQ(run.status, 1) << line;
        EXPECT_EQ(run.err, c.err) << line;
        EXPECT_EQ(run.out, "") << line;
        EXPECT_FALSE(fs::exists(folder.path() / "out.ppm")) << line;
    }
}

TEST_F(sdl_example_test, refuses_a_wrong_command_line) {
    write_bytes(folder.path() / "YUXSPLASM.DAT", fresh);
    const std::vector<std::string> cases[] = {{"--frame"},
                                              {"--frame", "10000", "out.ppm"},
                                              {"--frame", "-1", "out.ppm"},
                                              {"--frame", "7x", "out.ppm"},
                                              {"--frame", "7", "out.ppm", "A.DAT", "B.DAT"},
                                              {"A.DAT", "B.DAT"}};
    for (const auto& args : cases) {
        const outcome run = run_example(folder.path(), args);
        EXPECT_EQ(run.status, 2) << args.back();
        EXPECT_EQ(run.err.rfind("usage: plasma-sdl", 0), 0u) << args.back() << ": " << run.err;
    }
}

// Playing until the window is closed: SDL turns SIGTERM into the same quit event as closing
// the window, which ends the program with 0 after two seconds of frames (time enough to start
// on a busy machine: a SIGTERM before SDL is up would end it by the signal).
TEST_F(sdl_example_test, plays_until_closed) {
    write_bytes(folder.path() / "YUXSPLASM.DAT", fresh);
    const outcome run = run_program("/usr/bin/env", folder.path(),
                                    {"SDL_VIDEODRIVER=offscreen", "timeout", "--preserve-status",
                                     "-k", "10", "-s", "TERM", "2", plasma_sdl});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

}  // namespace
