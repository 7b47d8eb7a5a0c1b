// random_section SEED: writes to standard output the random section of a run seeded with
// SEED (0..65535), for comparing the data files of other builds byte for byte.
#include <cstdio>
#include <cstdlib>

#include "datafile/random_stream.h"
#include "datafile/writer.h"

int main(int argc, char** argv) {
    char* end = nullptr;
    const long seed = argc == 2 ? std::strtol(argv[1], &end, 10) : -1;
    if (argc != 2 || *end != '\0' || seed < 0 || seed > 65535) {
        std::fputs("usage: random_section SEED   (SEED from 0 to 65535)\n", stderr);
        return 2;
    }
    datafile::random_stream(static_cast<std::uint16_t>(seed), [](std::size_t, std::uint16_t rval) {
        datafile::put_word(stdout, rval);
        return true;
    });
    return std::fflush(stdout) == 0 ? 0 : 1;
}
