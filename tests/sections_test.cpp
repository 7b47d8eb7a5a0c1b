// Writing the sections to a stream on which one write fails part way through the file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "app/run.h"
#include "datafile/layout.h"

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

// Runs the sections through a stream on the sink with a buffer of stream_buffer bytes.
bool write_sections_to(flaky_sink& sink) {
    std::FILE* fp = fopencookie(&sink, "wb", {nullptr, write_to_sink, nullptr, nullptr});
    if (!fp) throw std::runtime_error("fopencookie failed");
    char buffer[stream_buffer];  // glibc ignores the size unless it is given the buffer too
    std::setvbuf(fp, buffer, _IOFBF, stream_buffer);
    return app::write_sections(fp, 0);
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
