// png_pixels FILE.png: writes the picture's pixels to standard output as a binary PPM
// (P6, eight-bit RGB), so that two PNGs can be compared by what they show, not by bytes.
#include <cstdio>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#include <stb_image.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: png_pixels FILE.png\n", stderr);
        return 2;
    }
    int width = 0, height = 0, channels = 0;
    unsigned char* rgb = stbi_load(argv[1], &width, &height, &channels, 3);
    if (!rgb) {
        const char* reason = stbi_failure_reason();
        std::fprintf(stderr, "png_pixels: %s: %s\n", argv[1],
                     reason && *reason ? reason : "not a complete PNG");
        return 1;
    }
    std::printf("P6\n%d %d\n255\n", width, height);
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    const bool written = std::fwrite(rgb, 1, size, stdout) == size && std::fflush(stdout) == 0;
    stbi_image_free(rgb);
    return written ? 0 : 1;
}
