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

namespace {

// CRC-32 as PNG defines it (and zlib computes it): the bits of each byte from the lowest,
// the polynomial 0xEDB88320 in that order, started and finished with all ones. The table
// holds the CRC of each byte value, made by the compiler, so a byte costs one look-up
// rather than eight steps: the animation's 4 MB take a few hundredths of a second.
struct crc_table {
    std::uint32_t of[256];
    constexpr crc_table() : of() {
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            of[n] = c;
        }
    }
};
constexpr crc_table crc_of_byte;

}  // namespace

std::uint32_t chunk_crc(const unsigned char* type_and_data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        crc = crc_of_byte.of[(crc ^ type_and_data[i]) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

}  // namespace inspect::png
