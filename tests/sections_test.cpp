// Writing the whole file: its hooks in the file's order, in memory as to a stream, and to a
// stream on which one write fails part way through the file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "datafile/layout.h"
#include "datafile/reader.h"
#include "datafile/writer.h"
#include "files.h"

namespace {

// What the hooks of one whole file saw, in order: "movement" as a section begins, "seed" as
// the seed is read, and each run of consecutive items as "0..9999".
std::vector<std::string> events;
std::uint32_t last_item = 0;

const char* name_of(datafile::section s) {
    return s == datafile::section::movement  ? "movement"
           : s == datafile::section::palette ? "palette"
                                             : "random";
}

void record(const std::string& event) { events.push_back(event); }

void record_item(datafile::section, std::uint32_t k) {
    const bool goes_on =
        !events.empty() && k == last_item + 1 && events.back().find("..") != std::string::npos;
    if (goes_on)
        events.back() = events.back().substr(0, events.back().find("..") + 2) + std::to_string(k);
    else
        record(std::to_string(k) + ".." + std::to_string(k));
    last_item = k;
}

// The whole file written by write_file into a file of a temporary folder, read back.
std::vector<unsigned char> written(std::uint16_t seed, const datafile::run_hooks& hooks = {}) {
    const temp_folder dir;
    const auto path = dir.path() / datafile::name;
    std::FILE* fp = std::fopen(path.string().c_str(), "wb");
    if (!fp) throw std::runtime_error("cannot open a file in the temporary folder");
    if (!datafile::write_file(fp, seed, hooks)) ADD_FAILURE() << "write_file failed";
    return file_bytes(path);
}

constexpr std::uint16_t read_seed = 4660;

const datafile::run_hooks recording = {
    [](datafile::section s) { record(name_of(s)); },
    record_item,
    [] {
        record("seed");
        return read_seed;
    },
};

}  // namespace

TEST(sections_test, hooks_follow_the_file_and_the_seed_is_read_before_the_random_section) {
    events.clear();
    const std::vector<unsigned char> bytes = written(7, recording);
    const std::vector<std::string> expected = {"movement", "0..9999", "palette", "0..1023",
                                               "seed",     "random",  "0..32767"};
    EXPECT_EQ(events, expected);
    ASSERT_EQ(bytes.size(), datafile::file_size);
    EXPECT_TRUE(datafile::random_section_is_from(bytes.data(), read_seed))
        << "the seed read when its turn came replaces the one given";
}

TEST(sections_test, file_in_memory_is_the_file_written_to_a_stream) {
    for (const std::uint16_t seed :
         {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{19587}, std::uint16_t{65535}}) {
        const std::vector<unsigned char> streamed = written(seed);
        std::vector<unsigned char> in_memory(datafile::file_size + 1, 0xA5);
        datafile::write_file(in_memory.data(), seed);
        EXPECT_EQ(in_memory.back(), 0xA5) << "seed " << seed << ": a byte past the file";
        in_memory.pop_back();
        EXPECT_EQ(in_memory, streamed) << "seed " << seed;
        EXPECT_TRUE(datafile::random_section_is_from(in_memory.data(), seed)) << "seed " << seed;
    }
}

#ifdef __GLIBC__

namespace {

// A sink that takes every write but the n-th (counting from 1; 0 takes all), as a disk
// that runs full or fails for a moment and then recovers.
struct flaky_sink {
    int fail_at = 0;
    int error = 0;
    int writes = 0;
    std::size_t bytes = 0;
};

ssize_t write_to_sink(void* cookie, const char*, std::size_t size) {
    flaky_sink& sink = *static_cast<flaky_sink*>(cookie);
    if (++sink.writes == sink.fail_at) {
        errno = sink.error;
        return 0;  // a cookie stream's write reports failure as 0 bytes taken
    }
    sink.bytes += size;
    return static_cast<ssize_t>(size);
}

constexpr std::size_t stream_buffer = 4096;
// The whole file goes out in this many writes of the stream's buffer, the last one partial.
constexpr int writes_per_file =
    static_cast<int>((datafile::file_size + stream_buffer - 1) / stream_buffer);

// Writes the whole file through a stream on the sink with a buffer of stream_buffer bytes.
bool write_sections_to(flaky_sink& sink) {
    std::FILE* fp = fopencookie(&sink, "wb", {nullptr, write_to_sink, nullptr, nullptr});
    if (!fp) throw std::runtime_error("fopencookie failed");
    char buffer[stream_buffer];  // glibc ignores the size unless it is given the buffer too
    std::setvbuf(fp, buffer, _IOFBF, stream_buffer);
    return datafile::write_file(fp, 0);
}

}  // namespace

TEST(sections_test, healthy_stream_takes_the_whole_file) {
    flaky_sink sink;
    EXPECT_TRUE(write_sections_to(sink));
    EXPECT_EQ(sink.bytes, datafile::file_size);
    EXPECT_EQ(sink.writes, writes_per_file);
}

TEST(sections_test, one_failed_write_anywhere_is_reported) {
    const struct {
        int fail_at;
        int error;
    } cases[] = {
        {1, ENOSPC},
        {writes_per_file / 2, EIO},
        {writes_per_file - 1, ENOSPC},
        {writes_per_file, EIO},  // the last, partial one, made when the file is closed
    };
    for (const auto& c : cases) {
        flaky_sink sink{c.fail_at, c.error};
        EXPECT_FALSE(write_sections_to(sink)) << "write " << c.fail_at << " of " << writes_per_file;
        EXPECT_GE(sink.writes, c.fail_at) << "write " << c.fail_at;
    }
}

#else

TEST(sections_test, one_failed_write_anywhere_is_reported) {
    GTEST_SKIP() << "needs glibc's fopencookie to make a stream whose n-th write fails";
}

#endif
