// PNG pictures read back by stb_image.h, its implementation compiled here once.
#include "png_reader.h"

#include <climits>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#include <stb_image.h>

bool decode_png(const std::vector<unsigned char>& bytes, int channels, png_picture& picture,
                std::string& why) {
    // Resetting first means a failed decode leaves an empty picture, not an earlier one's size.
    picture = png_picture{};
    // stb_image takes the length as an int, so a larger buffer could not be passed.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        why = "too large";
        return false;
    }
    int found_channels = 0;
    // stb_image converts whatever the file stores into the channels asked for.
    unsigned char* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &picture.width,
                              &picture.height, &found_channels, channels);
    if (!pixels) {
        why = stbi_failure_reason();
        return false;
    }
    picture.channels = channels;
    // The sizes are widened before multiplying so the product cannot overflow int; the copy must
    // come before stbi_image_free releases stb_image's buffer.
    picture.pixels.assign(pixels, pixels + static_cast<std::size_t>(picture.width) *
                                               static_cast<std::size_t>(picture.height) *
                                               static_cast<std::size_t>(channels));
    stbi_image_free(pixels);
    return true;
}
