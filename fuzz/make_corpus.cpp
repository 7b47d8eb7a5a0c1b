// make_corpus FOLDER: writes the fuzzer's starting inputs into FOLDER, one file each: a valid
// data file, and the damaged files the inspector's tests check, each under its name.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "damaged_files.h"
#include "datafile/layout.h"
#include "datafile/writer.h"

namespace {

// Any seed makes a valid file; this one is the fuzz target's own.
constexpr std::uint16_t seed = 19587;

bool write_file(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    std::fwrite(bytes.data(), 1, bytes.size(), fp);
    return datafile::close_written(fp);
}

int fail(const std::string& what) {
    std::fprintf(stderr, "make_corpus: %s: %s\n", what.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_corpus FOLDER\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        errno = error.value();
        return fail(folder.string());
    }
    std::vector<unsigned char> valid(datafile::file_size);
    datafile::write_file(valid.data(), seed);
    if (!write_file((folder / "valid").string(), valid)) return fail((folder / "valid").string());
    for (const damaged_file& d : damaged_files()) {
        std::vector<unsigned char> bytes = valid;
        d.damage(bytes);
        const std::string path = (folder / d.name).string();
        if (!write_file(path, bytes)) return fail(path);
    }
    return 0;
}
