// The PNG encoder the picture and the animation share: stb_image_write, compiled into
// png.cpp alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace inspect::png {

// A whole PNG file of width × height pixels of channels bytes each (3: red, green, blue),
// rows from the top; empty when the encoder could not allocate its buffers.
std::vector<unsigned char> encode(const std::uint8_t* pixels, int width, int height, int channels);

// The CRC of a chunk: over its type and data, which lie in bytes one after the other.
std::uint32_t chunk_crc(const unsigned char* type_and_data, std::size_t size);

}  // namespace inspect::png
