// Temporary folders, whole files and their text for the tests, on every platform.
#include "files.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

// Making the folder fails when the name is taken, so a folder made here is this test's alone.
temp_folder::temp_folder() {
    // Up to 100 random names are tried; create_directory returns false for a name that already
    // exists, so a taken name just moves on to the next one, and only after 100 taken names does
    // the constructor throw.
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path dir =
            fs::temp_directory_path() / ("yuxplasm-test-" + std::to_string(entropy()));
        if (fs::create_directory(dir)) {
            // Replacing the bits leaves only the owner's read, write and search rights, so other
            // users cannot list or enter the folder.
            fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
            path_ = dir;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

temp_folder::~temp_folder() {
    // The error code keeps a failed removal from throwing out of a destructor; path_ is always set
    // here, as the constructor either sets it or throws.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::vector<unsigned char> file_bytes(const fs::path& path) {
    // A file that cannot be opened reads as nothing, giving an empty vector rather than an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void write_text(const fs::path& path, const std::string& text) {
    write_bytes(path, {text.begin(), text.end()});
}

std::string text_of(const fs::path& path) {
    const std::vector<unsigned char> bytes = file_bytes(path);
    return {bytes.begin(), bytes.end()};
}

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().u8string());
    return names;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

captured_stream::captured_stream() {
#ifdef _WIN32
    stream_ = std::fopen((folder_.path() / "stream").string().c_str(), "wb");
#else
    // open_memstream fills memory_ and size_ only when the stream is flushed or closed, so they
    // stay unset until then.
    stream_ = open_memstream(&memory_, &size_);
#endif
    if (!stream_) throw std::runtime_error("cannot open a stream to capture");
}

captured_stream::~captured_stream() {
    if (stream_) std::fclose(stream_);
    // The stream's buffer outlives fclose and must be freed here; on Windows memory_ stays null,
    // and freeing null does nothing.
    std::free(memory_);
}

std::vector<unsigned char> captured_stream::bytes() {
    // Closing first makes the bytes final: it sets memory_ and size_, or flushes the file. Nulling
    // stream_ keeps the destructor from closing it twice, and a second call returns the same
    // bytes.
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
#ifdef _WIN32
    return file_bytes(folder_.path() / "stream");
#else
    return {memory_, memory_ + size_};
#endif
}
