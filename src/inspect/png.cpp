// The PNG encoder: stb_image_write, compiled into this file alone and kept private to it.
#include "inspect/png.h"

#include <climits>
#include <cstdlib>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace inspect::png {

std::vector<unsigned char> encode(const std::uint8_t* pixels, int width, int height, int channels) {
    int size = 0;
    unsigned char* bytes =
        stbi_write_png_to_mem(pixels, width * channels, width, height, channels, &size);
    if (!bytes) return {};
    std::vector<unsigned char> file(bytes, bytes + size);
    STBIW_FREE(bytes);
    return file;
}

std::uint32_t chunk_crc(const unsigned char* type_and_data, std::size_t size) {
    // stb's own CRC, the one its chunks are written with; a chunk is far below INT_MAX.
    return stbiw__crc32(const_cast<unsigned char*>(type_and_data), static_cast<int>(size));
}

}  // namespace inspect::png
