// PNG pictures read back by stb_image.h for the tests: a decoder of its own, which shares no
// code with the inspector's encoder, stb_image_write.h.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A decoded picture, row after row from the top, each pixel channels bytes.
struct png_picture {
    int width = 0, height = 0, channels = 0;
    std::vector<unsigned char> pixels;

    // The first byte of the pixel at column x, row y.
    const unsigned char* at(int x, int y) const {
        return &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(x)) *
                       static_cast<std::size_t>(channels)];
    }
};

// Decodes a PNG (an animated one's default image) into channels bytes a pixel: 3 for RGB,
// 4 for RGBA. False with why set, as stb_image says it, when it cannot.
bool decode_png(const std::vector<unsigned char>& bytes, int channels, png_picture& picture,
                std::string& why);
