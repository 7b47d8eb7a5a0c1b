// The animation export: the preview's first frames as an animated PNG (APNG).
#pragma once

#include <cstdint>
#include <cstdio>

namespace inspect {

namespace animation {
constexpr std::uint32_t frames_per_second = 70;
// Frames 0 to frame_count - 1, of movement records 0 onwards: one second.
constexpr std::uint32_t frame_count = 70;
}  // namespace animation

// The animation of a data file's 108608 bytes as an APNG that plays forever, each frame
// of 320 × 200 pixels the preview's frame of the same number; an export writer. Players
// without APNG show its first frame.
bool write_animation(const unsigned char* data, std::FILE* out);

// The same animation written a frame at a time, so that a caller can do other work between
// frames: write_next_frame until frames_written reaches animation::frame_count, then
// finish_animation. The data stays in place until it is finished.
struct animation_progress {
    const unsigned char* data;
    std::FILE* out;
    std::uint32_t frames_written = 0;
    std::uint32_t sequence = 0;  // the next frame control's or frame data's number
};
// Writes the next frame (the first with the file's header); false when it could not be
// written or all are.
bool write_next_frame(animation_progress& progress);
// Writes the end of the file once every frame is written; false when it could not be.
bool finish_animation(animation_progress& progress);

}  // namespace inspect
