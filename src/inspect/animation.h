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

}  // namespace inspect
