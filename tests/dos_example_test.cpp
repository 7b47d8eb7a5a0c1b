// The DOS example, PLASMA.COM, run in DOSBox: its frames against the preview's pixel for
// pixel, its failures' messages and errorlevels, and the picture beside its source.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "datafile/layout.h"
#include "files.h"
#include "inspect/png.h"
#include "png_reader.h"
#include "preview/frame.h"
#include "process.h"
#include "tables/palette.h"

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<unsigned char>;

constexpr std::size_t pixels = preview::width * preview::height;
constexpr std::size_t dac_size = 256 * 3;
constexpr unsigned picture_frame = 5000;  // the frame of the picture beside the source
const fs::path example_dir = YUXPLASM_DOS_EXAMPLE_DIR;
const std::string picture_name = "plasma-" + std::to_string(picture_frame) + ".png";

enum class data { good, damaged, truncated, too_long, none };
enum class kind { frame, failure, timing, play };

// One run of PLASMA.COM, in a folder of its own (an 8.3 name) with the data file it finds
// under a host name: the long name, which DOSBox shows as YUXSPL~1.DAT, or YUXSPLAS.DAT, the
// name DOS itself gives it.
struct dos_run {
    kind what;
    const char* folder;
    const char* argument;
    data file;
    const char* host_name;
};

// clang-format off
const std::vector<dos_run> runs = {
    {kind::frame, "G0", "0", data::good, datafile::name},
    {kind::frame, "G1", "1", data::good, datafile::name},
    {kind::frame, "G69", "69", data::good, datafile::name},
    {kind::frame, "G5000", "5000", data::good, datafile::name},
    {kind::frame, "G9999", "9999", data::good, datafile::name},
    {kind::frame, "D0", "0", data::damaged, "YUXSPLAS.DAT"},
    {kind::frame, "D1", "1", data::damaged, "YUXSPLAS.DAT"},
    {kind::frame, "D69", "69", data::damaged, "YUXSPLAS.DAT"},
    {kind::frame, "D5000", "5000", data::damaged, "YUXSPLAS.DAT"},
    {kind::frame, "D9999", "9999", data::damaged, "YUXSPLAS.DAT"},
    {kind::failure, "NONE", "", data::none, nullptr},
    {kind::failure, "SHORT", "0", data::truncated, datafile::name},
    {kind::failure, "LONG", "0", data::too_long, "YUXSPLAS.DAT"},
    {kind::failure, "USAGE", "10000", data::none, nullptr},
    {kind::timing, "TIME", "/T", data::good, datafile::name},
    {kind::play, "PLAY", "", data::good, datafile::name},  // Esc waiting: last, as it could hang
};
// clang-format on

void set_word(bytes& b, std::size_t at, int value) {
    b[at] = static_cast<unsigned char>(value & 0xFF);
    b[at + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

// The good file with the records of the frames compared moved off the grid, to its far
// edges and past them both ways, and palette components above 63 in their windows.
bytes damaged(bytes b) {
    // clang-format off
    const struct { int frame, lead, offset; } records[] = {
        {0, -32768, -32768},  // lead + offset = -65536: row -205, 95 mod 100
        {1, 32767, 32767},    // 65534: row 204, column 254
        {69, -1, 0},          // row -1, column 319
        {5000, 31999, 1},     // the grid's last cell, then row 100: row 0 again
        {9999, -321, -32000},
    };
    // clang-format on
    for (const auto& r : records) {
        set_word(b, datafile::movement_record_byte(static_cast<std::size_t>(r.frame)), r.lead);
        set_word(b, datafile::movement_record_byte(static_cast<std::size_t>(r.frame)) + 2,
                 r.offset);
    }
    b[datafile::palette_entry_byte(3)] = 64;
    b[datafile::palette_entry_byte(100) + 1] = 255;
    b[datafile::palette_entry_byte((5000 + 90) % 1024) + 2] = 200;
    return b;
}

bytes file_of(data d, const bytes& good) {
    bytes b = good;
    if (d == data::damaged) b = damaged(good);
    if (d == data::truncated) b.pop_back();
    if (d == data::too_long) b.push_back(0);
    return b;
}

// A batch file that runs PLASMA.COM with its argument in the current folder and writes its
// output to OUT.TXT, its errorlevel to STATUS.TXT, and whether it left the screen in text
// mode 3, as the session starts, to MODE.TXT. IF ERRORLEVEL n holds for n and above.
constexpr char run_bat[] =
    "@echo off\r\n"
    "\\PLASMA.COM %1 > OUT.TXT\r\n"
    "if errorlevel 3 goto more\r\n"
    "if errorlevel 2 goto two\r\n"
    "if errorlevel 1 goto one\r\n"
    "echo 0 > STATUS.TXT\r\n"
    "goto end\r\n"
    ":one\r\n"
    "echo 1 > STATUS.TXT\r\n"
    "goto end\r\n"
    ":two\r\n"
    "echo 2 > STATUS.TXT\r\n"
    "goto end\r\n"
    ":more\r\n"
    "echo 3 or more > STATUS.TXT\r\n"
    ":end\r\n"
    "\\MODE.COM\r\n"
    "if errorlevel 4 goto other\r\n"
    "if not errorlevel 3 goto other\r\n"
    "echo text > MODE.TXT\r\n"
    "goto done\r\n"
    ":other\r\n"
    "echo other > MODE.TXT\r\n"
    ":done\r\n";

// A program that puts Esc in the keyboard's buffer: mov ah, 5; mov cx, 011Bh (its scan
// code and character); int 16h; ret.
const bytes esc_com = {0xB4, 0x05, 0xB9, 0x1B, 0x01, 0xCD, 0x16, 0xC3};

// A program whose errorlevel is the video mode: mov ah, 0Fh; int 10h; mov ah, 4Ch; int 21h.
const bytes mode_com = {0xB4, 0x0F, 0xCD, 0x10, 0xB4, 0x4C, 0xCD, 0x21};

// Every run in one DOSBox session, headless: SDL's dummy video and audio drivers, the
// emulated CPU as fast as the host allows, and an [autoexec] that mounts the folder, runs the
// batch file in each run's folder and exits.
struct dosbox_session {
    temp_folder root;
    outcome run;
    std::string failed;  // why DOSBox could not be run to its end, if it could not
    bytes good;

    dosbox_session() {
        good = generated_once(YUXPLASM_BIN).bytes;
        fs::copy_file(YUXPLASM_PLASMA_COM, root.path() / "PLASMA.COM");
        write_text(root.path() / "RUN.BAT", run_bat);
        write_bytes(root.path() / "ESC.COM", esc_com);
        write_bytes(root.path() / "MODE.COM", mode_com);
        std::string autoexec = "mount c \"" + root.path().string() + "\"\nc:\n";
        for (const dos_run& r : runs) {
            fs::create_directory(root.path() / r.folder);
            if (r.host_name)
                write_bytes(root.path() / r.folder / r.host_name, file_of(r.file, good));
            autoexec += std::string("cd \\") + r.folder + "\n";
            if (r.what == kind::play) autoexec += "\\ESC.COM\n";
            autoexec += std::string("call \\RUN.BAT ") + r.argument + "\n";
        }
        write_text(root.path() / "dosbox.conf",
                   "[sdl]\noutput=surface\n[cpu]\ncycles=max\n[mixer]\nnosound=true\n"
                   "[autoexec]\n" +
                       autoexec + "exit\n");
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("HOME", root.path().c_str(), 1);  // where DOSBox keeps its own settings
        // A program that never ends (Esc ignored) leaves DOSBox silent, and run_program
        // kills it; every test then fails at once, saying why.
        try {
            run = run_program(YUXPLASM_DOSBOX, root.path(),
                              {"-conf", (root.path() / "dosbox.conf").string()});
        } catch (const std::exception& e) {
            failed = e.what();
        }
    }

    fs::path folder(const char* name) const { return root.path() / name; }
};

const dosbox_session& session() {
    static const dosbox_session s;
    return s;
}

bool have_tools() { return *YUXPLASM_PLASMA_COM && *YUXPLASM_DOSBOX; }

#define NEED_DOSBOX()                                                                 \
    do {                                                                              \
        if (!have_tools())                                                            \
            GTEST_SKIP() << "nasm or dosbox not found: the DOS example is "           \
                            "not run (Debian packages nasm and dosbox)";              \
        ASSERT_EQ(session().failed, "");                                              \
        ASSERT_EQ(session().run.status, 0) << session().run.out << session().run.err; \
    } while (0)

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

// The frame PLASMA.COM wrote as RGB: each pixel its DAC entry, mapped to eight bits as the
// preview maps palette values.
bytes frame_colours(const bytes& frame_bin) {
    bytes rgb(3 * pixels);
    for (std::size_t p = 0; p < pixels; ++p)
        for (std::size_t c = 0; c < 3; ++c)
            rgb[3 * p + c] = tables::eight_bit(frame_bin[pixels + 3 * frame_bin[p] + c]);
    return rgb;
}

// The first differing pixel and how many differ; empty when none does.
std::string differences(const bytes& rgb, const std::uint8_t* other, std::size_t other_channels) {
    std::size_t count = 0;
    std::string first;
    for (std::size_t p = 0; p < pixels; ++p) {
        const std::uint8_t* o = other + other_channels * p;
        if (rgb[3 * p] == o[0] && rgb[3 * p + 1] == o[1] && rgb[3 * p + 2] == o[2]) continue;
        if (count++ == 0)
            first = "column " + std::to_string(p % preview::width) + ", row " +
                    std::to_string(p / preview::width) + ": " + std::to_string(rgb[3 * p]) + "," +
                    std::to_string(rgb[3 * p + 1]) + "," + std::to_string(rgb[3 * p + 2]) +
                    " where expected " + std::to_string(o[0]) + "," + std::to_string(o[1]) + "," +
                    std::to_string(o[2]);
    }
    return count ? std::to_string(count) + " pixels differ, first at " + first : "";
}

TEST(dos_example_test, frames_equal_the_preview) {
    NEED_DOSBOX();
    for (const dos_run& r : runs) {
        if (r.what != kind::frame) continue;
        SCOPED_TRACE(r.folder);
        EXPECT_EQ(trimmed(text_of(session().folder(r.folder) / "STATUS.TXT")), "0");
        EXPECT_EQ(text_of(session().folder(r.folder) / "OUT.TXT"), "");
        const bytes frame_bin = file_bytes(session().folder(r.folder) / "FRAME.BIN");
        ASSERT_EQ(frame_bin.size(), pixels + dac_size);
        const bytes file = file_of(r.file, session().good);
        std::vector<std::uint8_t> rgba(4 * pixels);
        preview::draw_frame(file.data(), static_cast<std::uint32_t>(std::atoi(r.argument)),
                            rgba.data());
        EXPECT_EQ(differences(frame_colours(frame_bin), rgba.data(), 4), "");
    }
}

// clang-format off
const struct { const char* folder; const char* status; const char* out; } failures[] = {
    {"NONE", "1", "PLASMA: no YUXSPLASM.DAT (YUXSPLAS.DAT or YUXSPL~1.DAT) in this folder\r\n"},
    {"SHORT", "1", "PLASMA: YUXSPLASM.DAT is 108607 bytes, but a data file is exactly 108608 bytes\r\n"},
    {"LONG", "1", "PLASMA: YUXSPLASM.DAT is 108609 bytes, but a data file is exactly 108608 bytes\r\n"},
    {"USAGE", "2", "usage: PLASMA [N | /T]  (N: a frame to write to FRAME.BIN, 0 to 9999)\r\n"},
};
// clang-format on

TEST(dos_example_test, failures_say_why_in_one_line_and_write_no_frame) {
    NEED_DOSBOX();
    for (const auto& f : failures) {
        SCOPED_TRACE(f.folder);
        EXPECT_EQ(trimmed(text_of(session().folder(f.folder) / "STATUS.TXT")), f.status);
        EXPECT_EQ(text_of(session().folder(f.folder) / "OUT.TXT"), f.out);
        EXPECT_FALSE(fs::exists(session().folder(f.folder) / "FRAME.BIN"));
    }
}

// Every run, played, failed or timed, leaves the screen in text mode.
TEST(dos_example_test, every_run_ends_in_text_mode) {
    NEED_DOSBOX();
    for (const dos_run& r : runs)
        EXPECT_EQ(trimmed(text_of(session().folder(r.folder) / "MODE.TXT")), "text") << r.folder;
}

// Esc, waiting when it starts to play, ends it at once with errorlevel 0.
TEST(dos_example_test, esc_ends_the_play) {
    NEED_DOSBOX();
    EXPECT_EQ(trimmed(text_of(session().folder("PLAY") / "STATUS.TXT")), "0");
    EXPECT_EQ(text_of(session().folder("PLAY") / "OUT.TXT"), "");
}

// Under DOSBox with cycles=max a frame takes less than the 1/70 s between two retraces, so
// the play shows every frame. 1000 frames in N ticks of 65536/1193182 s is N × 55 µs a frame.
TEST(dos_example_test, a_frame_takes_less_than_a_retrace) {
    NEED_DOSBOX();
    const std::string out = text_of(session().folder("TIME") / "OUT.TXT");
    const std::string tail = " ticks of 55 ms for 1000 frames\r\n";
    ASSERT_GT(out.size(), tail.size()) << out;
    ASSERT_EQ(out.substr(out.size() - tail.size()), tail) << out;
    const double ticks = std::stod(out.substr(0, out.size() - tail.size()));
    const double ms_per_frame = ticks * 65536.0 / 1193182.0;  // 1000 ms per tick / 1000 frames
    std::cout << "a frame takes " << ms_per_frame << " ms under DOSBox with cycles=max\n";
    EXPECT_LT(ms_per_frame, 1000.0 / 70);
}

// The picture beside the source is the program's own frame: the test writes that frame as
// a PNG into the build folder, to copy beside the source when the frame changes.
TEST(dos_example_test, picture_is_the_programs_frame) {
    NEED_DOSBOX();
    const bytes rgb = frame_colours(
        file_bytes(session().folder(("G" + std::to_string(picture_frame)).c_str()) / "FRAME.BIN"));
    const fs::path made = fs::path(YUXPLASM_TESTS_BUILD_DIR) / picture_name;
    write_bytes(made, inspect::png::encode(rgb.data(), preview::width, preview::height, 3));
    const fs::path picture_path = example_dir / picture_name;
    png_picture picture;
    std::string why;
    ASSERT_TRUE(decode_png(file_bytes(picture_path), 3, picture, why))
        << picture_path << ": " << why;
    const std::string found =
        picture.width == preview::width && picture.height == preview::height
            ? differences(rgb, picture.pixels.data(), 3)
            : "its size is " + std::to_string(picture.width) + "×" + std::to_string(picture.height);
    EXPECT_EQ(found, "") << picture_path << ": the program's frame is " << made;
}

}  // namespace
