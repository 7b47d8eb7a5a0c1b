// The animation export: each frame encoded as a PNG by the picture's encoder, its image
// data then carried in APNG's chunks.
//
//   signature, IHDR, acTL (frames, plays forever), fcTL 0, IDAT (frame 0, the default image),
//   then for each further frame k: fcTL, fdAT (its image data), and IEND.
//
// fcTL and fdAT chunks share one sequence of numbers from 0. Every frame covers the whole
// picture and shows for 1/70 s.
#include "inspect/animation.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "inspect/png.h"
#include "preview/frame.h"

namespace inspect {

namespace {

using bytes = std::vector<unsigned char>;

void put_u32(bytes& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>((value >> 24) & 0xFFu));
    out.push_back(static_cast<unsigned char>((value >> 16) & 0xFFu));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFFu));
    out.push_back(static_cast<unsigned char>(value & 0xFFu));
}

void put_u16(bytes& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFFu));
    out.push_back(static_cast<unsigned char>(value & 0xFFu));
}

std::uint32_t get_u32(const unsigned char* at) {
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
           static_cast<std::uint32_t>(at[2]) << 8 | static_cast<std::uint32_t>(at[3]);
}

// Appends a chunk: its length, type, data and CRC.
void put_chunk(bytes& out, const char type[4], const unsigned char* data, std::size_t size) {
    put_u32(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    put_u32(out, png::chunk_crc(&out[start], 4 + size));
}

// One chunk of an encoded PNG.
struct chunk {
    std::string type;
    const unsigned char* data;
    std::size_t size;
};

// The chunks of a PNG from the encoder, after its 8-byte signature.
std::vector<chunk> chunks_of(const bytes& file) {
    std::vector<chunk> found;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::size_t size = get_u32(&file[at]);
        found.push_back(
            {std::string(reinterpret_cast<const char*>(&file[at + 4]), 4), &file[at + 8], size});
        at += 12 + size;
    }
    return found;
}

// The frame control of frame sequence number seq: the whole picture for 1/70 s, left as it
// is after it (the next frame covers it all) and drawn over what was there.
void put_frame_control(bytes& out, std::uint32_t seq) {
    bytes c;
    put_u32(c, seq);
    put_u32(c, preview::width);
    put_u32(c, preview::height);
    put_u32(c, 0);  // x offset
    put_u32(c, 0);  // y offset
    put_u16(c, 1);  // delay: 1 / frames_per_second s
    put_u16(c, animation::frames_per_second);
    c.push_back(0);  // dispose: none
    c.push_back(0);  // blend: source
    put_chunk(out, "fcTL", c.data(), c.size());
}

// Writes what bytes holds and empties it; false when the stream took less.
bool put_out(bytes& apng, std::FILE* out) {
    const bool written = std::fwrite(apng.data(), 1, apng.size(), out) == apng.size();
    apng.clear();
    return written;
}

}  // namespace

bool write_next_frame(animation_progress& progress) {
    const std::uint32_t n = progress.frames_written;
    if (n >= animation::frame_count) return false;
    constexpr std::size_t pixels = static_cast<std::size_t>(preview::width) * preview::height;
    std::vector<std::uint8_t> rgba(4 * pixels), rgb(3 * pixels);
    bytes apng;
    if (n == 0) apng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    preview::draw_frame(progress.data, n, rgba.data());
    for (std::size_t k = 0; k < pixels; ++k)
        for (std::size_t c = 0; c < 3; ++c) rgb[3 * k + c] = rgba[4 * k + c];
    const bytes png = png::encode(rgb.data(), preview::width, preview::height, 3);
    bool framed = false;
    for (const chunk& c : chunks_of(png)) {
        if (n == 0 && c.type == "IHDR") {
            put_chunk(apng, "IHDR", c.data, c.size);
            bytes control;
            put_u32(control, animation::frame_count);
            put_u32(control, 0);  // plays: forever
            put_chunk(apng, "acTL", control.data(), control.size());
        }
        if (c.type != "IDAT") continue;
        if (!framed) put_frame_control(apng, progress.sequence++);
        framed = true;
        if (n == 0) {
            put_chunk(apng, "IDAT", c.data, c.size);
        } else {
            bytes frame_data;
            put_u32(frame_data, progress.sequence++);
            frame_data.insert(frame_data.end(), c.data, c.data + c.size);
            put_chunk(apng, "fdAT", frame_data.data(), frame_data.size());
        }
    }
    // No image data: the encoder could not allocate its buffers.
    if (!framed || !put_out(apng, progress.out)) return false;
    progress.frames_written = n + 1;
    return true;
}

bool finish_animation(animation_progress& progress) {
    if (progress.frames_written != animation::frame_count) return false;
    bytes apng;
    put_chunk(apng, "IEND", nullptr, 0);
    return put_out(apng, progress.out) && !std::ferror(progress.out);
}

bool write_animation(const unsigned char* data, std::FILE* out) {
    animation_progress progress{data, out};
    while (progress.frames_written < animation::frame_count)
        if (!write_next_frame(progress)) return false;
    return finish_animation(progress);
}

}  // namespace inspect
