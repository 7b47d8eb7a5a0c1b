// The animation export read back: its chunks by hand, each CRC by a CRC-32 of the test's
// own, the default image by stb_image, and, where the build found it, every frame by
// ffmpeg, each equal to the preview's frame of the same number.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/layout.h"
#include "files.h"
#include "inspector.h"
#include "png_reader.h"
#include "preview/frame.h"

namespace fs = std::filesystem;

namespace {

// Empty when configuring found none, and for Windows, whose tests run under Wine.
const std::string ffmpeg = YUXPLASM_FFMPEG;
const std::string ffprobe = YUXPLASM_FFPROBE;

constexpr std::size_t frame_bytes = 4 * preview::width * preview::height;

std::uint32_t big_endian(const std::vector<unsigned char>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
           static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// CRC-32 as PNG defines it, bit by bit: polynomial 0xEDB88320, reflected, inverted.
std::uint32_t crc32(const unsigned char* bytes, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t k = 0; k < size; ++k) {
        crc ^= bytes[k];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

struct chunk {
    std::string type;
    std::vector<unsigned char> data;
};

// The chunks of a PNG, each CRC checked; fails the test on a bad signature or CRC.
std::vector<chunk> chunks_of(const std::vector<unsigned char>& png) {
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(png.size() >= 8 && std::equal(signature, signature + 8, png.begin()));
    std::vector<chunk> found;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t size = big_endian(png, at);
        if (at + 12 + size > png.size()) {
            ADD_FAILURE() << "chunk at " << at << " runs past the end";
            break;
        }
        EXPECT_EQ(big_endian(png, at + 8 + size), crc32(&png[at + 4], 4 + size))
            << "CRC of the chunk at " << at;
        found.push_back(
            {std::string(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                         png.begin() + static_cast<std::ptrdiff_t>(at + 8)),
             std::vector<unsigned char>(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                        png.begin() + static_cast<std::ptrdiff_t>(at + 8 + size))});
        at += 12 + size;
    }
    return found;
}

// Frame n of the preview, as RGBA.
std::vector<unsigned char> preview_frame(const std::vector<unsigned char>& file, std::uint32_t n) {
    std::vector<unsigned char> rgba(frame_bytes);
    preview::draw_frame(file.data(), n, rgba.data());
    return rgba;
}

// A data file and the status the inspector ends with on it: 0 for a valid file, 1 for a
// damaged one.
struct data_file {
    std::vector<unsigned char> bytes;
    int status;
};

// The generator's file, and one damaged where the preview reads it first: record 0 off the
// grid and palette entries 0 to 2 past the six-bit scale.
std::vector<data_file> data_files() {
    std::vector<unsigned char> damaged = valid_bytes();
    if (damaged.size() == datafile::file_size) {
        const unsigned char record[] = {0x00, 0x80, 0xFF, 0x7F};  // lead -32768, offset 32767
        std::copy(record, record + 4, damaged.begin());
        for (std::size_t k = 0; k < 9; ++k)
            damaged[40000 + k] = static_cast<unsigned char>(64 + 20 * k);
    }
    return {{valid_bytes(), 0}, {damaged, 1}};
}

// Exports the animation of file in dir as out.png; its bytes.
std::vector<unsigned char> animation_of(const fs::path& dir, const data_file& file) {
    write_bytes(dir / "plasma.dat", file.bytes);
    const outcome r = run_inspector(dir, {"--animation", "out.png", "plasma.dat"});
    EXPECT_EQ(r.status, file.status) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    return file_bytes(dir / "out.png");
}

// Signature, IHDR (320 × 200, 8-bit RGB), acTL (70 frames, played forever), then frame 0 as
// fcTL and IDAT, each further frame as fcTL and fdAT, one sequence numbering them all, and
// IEND; each frame the whole picture for 1/70 s. Under 5 MB.
TEST(animation_test, chunks_make_a_70_frame_apng_at_70_frames_a_second) {
    temp_folder dir;
    const std::vector<unsigned char> png = animation_of(dir.path(), {valid_bytes(), 0});
    EXPECT_LT(png.size(), 5u * 1000 * 1000);
    const std::vector<chunk> chunks = chunks_of(png);
    ASSERT_GE(chunks.size(), 4u);
    ASSERT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(big_endian(chunks[0].data, 0), 320u);
    EXPECT_EQ(big_endian(chunks[0].data, 4), 200u);
    EXPECT_EQ(chunks[0].data[8], 8);  // bit depth
    EXPECT_EQ(chunks[0].data[9], 2);  // colour type: RGB
    ASSERT_EQ(chunks[1].type, "acTL");
    EXPECT_EQ(big_endian(chunks[1].data, 0), 70u);
    EXPECT_EQ(big_endian(chunks[1].data, 4), 0u);
    EXPECT_EQ(chunks.back().type, "IEND");

    std::uint32_t next = 0, frames = 0;
    std::string order;
    for (std::size_t k = 2; k + 1 < chunks.size(); ++k) {
        const chunk& c = chunks[k];
        order += c.type + " ";
        if (c.type == "fcTL") {
            ++frames;
            ASSERT_EQ(c.data.size(), 26u);
            EXPECT_EQ(big_endian(c.data, 0), next++);
            EXPECT_EQ(big_endian(c.data, 4), 320u);
            EXPECT_EQ(big_endian(c.data, 8), 200u);
            EXPECT_EQ(big_endian(c.data, 12), 0u);
            EXPECT_EQ(big_endian(c.data, 16), 0u);
            EXPECT_EQ(c.data[20] << 8 | c.data[21], 1);   // delay: 1
            EXPECT_EQ(c.data[22] << 8 | c.data[23], 70);  // / 70 s
        } else if (c.type == "fdAT") {
            EXPECT_EQ(big_endian(c.data, 0), next++);
        }
    }
    EXPECT_EQ(frames, 70u);
    EXPECT_EQ(order.rfind("fcTL IDAT fcTL fdAT fcTL fdAT ", 0), 0u) << order;
}

// Its default image, what a viewer without APNG shows, is the preview's frame 0, pixel for
// pixel, for a damaged file too.
TEST(animation_test, default_image_is_the_preview_frame_0) {
    for (const data_file& file : data_files()) {
        ASSERT_EQ(file.bytes.size(), datafile::file_size);
        temp_folder dir;
        const std::vector<unsigned char> png = animation_of(dir.path(), file);
        png_picture decoded;
        std::string why;
        ASSERT_TRUE(decode_png(png, 4, decoded, why)) << why;
        EXPECT_EQ(decoded.width, 320);
        EXPECT_EQ(decoded.height, 200);
        EXPECT_TRUE(decoded.pixels == preview_frame(file.bytes, 0));
    }
}

std::string output_of(const std::string& command) {
    std::string text;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p)) text += buffer;
        pclose(p);
    }
    return text;
}

// ffmpeg plays it: 70 frames of 320 × 200 at 70 a second (ffmpeg counts in 1/100000 s, so
// 1/70 s is 1429 of them), frame k the preview's frame k.
TEST(animation_test, ffmpeg_plays_every_frame_of_the_preview) {
    if (ffmpeg.empty() || ffprobe.empty())
        GTEST_SKIP() << "no ffmpeg was found when the build was configured";
    const std::vector<unsigned char>& file = valid_bytes();
    ASSERT_EQ(file.size(), datafile::file_size);
    temp_folder dir;
    animation_of(dir.path(), {file, 0});
    const std::string out = (dir.path() / "out.png").string();
    const std::string probe = output_of(
        ffprobe +
        " -v error -count_frames -show_entries stream=codec_name,width,height,nb_read_frames,"
        "r_frame_rate -of default=nw=1 '" +
        out + "'");
    EXPECT_EQ(probe,
              "codec_name=apng\nwidth=320\nheight=200\nr_frame_rate=100000/1429\n"
              "nb_read_frames=70\n");
    const fs::path raw = dir.path() / "frames.rgba";
    const std::string decode =
        ffmpeg + " -v error -i '" + out + "' -f rawvideo -pix_fmt rgba '" + raw.string() + "'";
    ASSERT_EQ(std::system(decode.c_str()), 0) << decode;
    const std::vector<unsigned char> frames = file_bytes(raw);
    ASSERT_EQ(frames.size(), 70 * frame_bytes);
    for (std::uint32_t n = 0; n < 70; ++n) {
        const auto start = frames.begin() + static_cast<std::ptrdiff_t>(n * frame_bytes);
        ASSERT_TRUE(std::vector<unsigned char>(start, start + frame_bytes) ==
                    preview_frame(file, n))
            << "frame " << n;
    }
}

}  // namespace
