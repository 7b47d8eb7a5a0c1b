// preview_frame FILE N: writes frame N of the preview of data file FILE to standard output as a
// binary PPM (P6, 320 x 200, eight-bit RGB): the frame the examples' own drawings must equal.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "datafile/layout.h"
#include "preview/frame.h"

namespace {

constexpr std::size_t pixels = static_cast<std::size_t>(preview::width) * preview::height;

// The whole file, or an empty vector with a message when it is not a data file's size.
std::vector<std::uint8_t> data_file(const char* path) {
    std::vector<std::uint8_t> bytes(datafile::file_size + 1);
    std::FILE* fp = std::fopen(path, "rb");
    if (!fp) {
        std::fprintf(stderr, "preview_frame: %s: %s\n", path, std::strerror(errno));
        return {};
    }
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), fp);
    std::fclose(fp);
    if (got != datafile::file_size) {
        std::fprintf(stderr, "preview_frame: %s: %zu bytes%s, not %zu\n", path, got,
                     got > datafile::file_size ? " or more" : "", datafile::file_size);
        return {};
    }
    bytes.pop_back();
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    char* end = nullptr;
    const long n = argc == 3 ? std::strtol(argv[2], &end, 10) : -1;
    if (argc != 3 || *end != '\0' || n < 0 || n > 9999) {
        std::fputs("usage: preview_frame FILE N   (N from 0 to 9999)\n", stderr);
        return 2;
    }
    const std::vector<std::uint8_t> file = data_file(argv[1]);
    if (file.empty()) return 1;
    std::vector<std::uint8_t> rgba(4 * pixels);
    preview::draw_frame(file.data(), static_cast<std::uint32_t>(n), rgba.data());
    std::printf("P6\n%d %d\n255\n", preview::width, preview::height);
    for (std::size_t k = 0; k < pixels; ++k) std::fwrite(&rgba[4 * k], 1, 3, stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
