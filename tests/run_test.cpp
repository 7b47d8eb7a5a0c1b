// The real program, run in a fresh temporary folder: its file, its console and its status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "datafile/layout.h"
#include "datafile/reader.h"
#include "held_run.h"
#include "process_posix.h"
#include "random_reference.h"
#include "sha256.h"

namespace fs = std::filesystem;

namespace {

const std::string bar = "==========\b\b\b\b\b\b\b\b\b\b";
const std::string marks = ">>>>>>>>>>";
const std::string banner = "\nYux's Plasma Data Generation (yuxplasm)\n\n";
const std::string phases = "\n\tGenerating Movement Pointers \t" + bar + marks +
                           "\n\tGenerating Color Palette \t" + bar + marks +
                           "\n\tAnd now, Random Values \t\t" + bar + marks;
const std::string farewell = "\nNow, that wasn't so bad ...  was it?\n";

outcome run_generator(const fs::path& dir, const std::vector<std::string>& args = {}) {
    return run_program(YUXPLASM_BIN, dir, args);
}

class run_test : public ::testing::Test {
   protected:
    temp_folder folder;
    const fs::path dir = folder.path();
    const fs::path datafile = dir / datafile::name;
};

// The movement and palette sections have the reference digest, computed apart from the
// program in exact arithmetic; nothing here comes from the tables the run writes.
void expect_fixed_sections(const std::vector<unsigned char>& file) {
    ASSERT_EQ(file.size(), datafile::file_size);
    EXPECT_EQ(sha256_hex(file.data(), datafile::random_offset), YUXPLASM_FIXED_SECTIONS_SHA256);
}

// Drawn from the tests' own statement of the recurrence, not the program's.
bool random_section_follows_seed(const std::vector<unsigned char>& file, std::uint16_t seed) {
    std::uint64_t state = seed;
    for (std::size_t k = 0; k < datafile::random_values; ++k)
        if (datafile::random_at(file.data(), k) != reference_next_random(state)) return false;
    return true;
}

// The random section is the generator's stream for a seed the clock may have read.
void expect_random_section_from_clock(const std::vector<unsigned char>& file, const outcome& run) {
    ASSERT_EQ(file.size(), datafile::file_size);
    for (std::size_t k = 0; k < datafile::random_values; ++k)
        ASSERT_LE(datafile::random_at(file.data(), k), 0x7FFF) << "random value " << k;
    bool matched = false;
    for (std::time_t t = run.started; t <= run.ended && !matched; ++t)
        matched = random_section_follows_seed(  // the seed is the second's low 16 bits
            file, static_cast<std::uint16_t>(static_cast<std::uint64_t>(t) % 65536u));
    EXPECT_TRUE(matched) << "no seed of the clock between " << run.started << " and " << run.ended
                         << " gives this random section";
}

// A run with SOURCE_DATE_EPOCH set to value, through env(1): run_program keeps the caller's
// own SOURCE_DATE_EPOCH from the programs it starts.
outcome run_pinned(const fs::path& dir, const std::string& value) {
    return run_program("/usr/bin/env", dir, {"SOURCE_DATE_EPOCH=" + value, YUXPLASM_BIN});
}

}  // namespace

TEST_F(run_test, complete_run_writes_every_section_and_says_farewell) {
    const outcome run = run_generator(dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, banner + phases + farewell);
    EXPECT_EQ(run.err, "");

    const auto file = file_bytes(datafile);
    ASSERT_EQ(file.size(), 108608u);
    const std::vector<unsigned char> first_record(file.begin(), file.begin() + 4);
    EXPECT_EQ(first_record, (std::vector<unsigned char>{0xF7, 0x3E, 0x05, 0x3D}));
    const std::vector<unsigned char> first_entry(file.begin() + 40000, file.begin() + 40003);
    EXPECT_EQ(first_entry, (std::vector<unsigned char>{0x1F, 0x1F, 0x1F}));
    expect_fixed_sections(file);
    expect_random_section_from_clock(file, run);
}

TEST_F(run_test, terminal_gets_the_same_characters_as_a_pipe) {
    outcome run;
    if (!run_on_terminal(YUXPLASM_BIN, dir, run))
        GTEST_SKIP() << "no pseudo-terminal available here";
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, banner + phases + farewell);
    expect_random_section_from_clock(file_bytes(datafile), run);
}

namespace {

// A started program, killed and waited for if the test ends before it does.
struct started_program {
    pid_t pid;
    bool waited = false;
    ~started_program() {
        if (waited) return;
        kill(pid, SIGKILL);
        wait_program(pid);
    }
};

bool still_running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

}  // namespace

// The data file is a FIFO that the test leaves undrained, so the run is held part way:
// whatever marks it has printed by then must already be on the terminal, not waiting in a
// buffer for the next line feed or for the end of the run.
TEST_F(run_test, terminal_shows_each_mark_when_it_is_printed) {
    terminal term;
    if (!open_terminal(term)) GTEST_SKIP() << "no pseudo-terminal available here";
    ASSERT_EQ(mkfifo(datafile.c_str(), 0600), 0);
    const unique_fd fifo(open(datafile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_GE(fifo.get(), 0);
#ifdef F_SETPIPE_SZ
    // A small pipe holds the run in its first phase; the default one, in its last.
    fcntl(fifo.get(), F_SETPIPE_SZ, 4096);
#endif
    started_program run{
        start_program(YUXPLASM_BIN, dir, {}, term.child_side.get(), term.child_side.get(), true)};
    term.child_side.reset();

    const std::string full = banner + phases + farewell;
    const std::string first_mark = banner + "\n\tGenerating Movement Pointers \t" + bar + ">";
    std::string shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (shown.size() < first_mark.size() && std::chrono::steady_clock::now() < deadline)
        if (!read_available(term.reader.get(), shown, 100)) break;
    read_available(term.reader.get(), shown, 200);  // and any marks that follow

    ASSERT_TRUE(still_running(run.pid)) << "the run ended with its data file undrained";
    EXPECT_GE(shown.size(), first_mark.size()) << "on the terminal while the run is held:\n"
                                               << shown;
    EXPECT_EQ(full.compare(0, shown.size(), shown), 0) << shown;
    EXPECT_LT(shown.size(), full.size() - farewell.size()) << shown;

    std::string written;
    EXPECT_FALSE(read_available(fifo.get(), written, 10000)) << "the run stalled";
    read_available(term.reader.get(), shown, 10000);
    run.waited = true;
    EXPECT_EQ(wait_program(run.pid), 0);
    EXPECT_EQ(shown, full);
    EXPECT_EQ(written.size(), datafile::file_size);
}

TEST_F(run_test, longer_existing_file_is_replaced) {
    std::ofstream(datafile, std::ios::binary) << std::string(200000, '\xAA');
    const outcome run = run_generator(dir);
    EXPECT_EQ(run.status, 0);
    const auto file = file_bytes(datafile);
    EXPECT_EQ(file.size(), 108608u);
    expect_fixed_sections(file);
    expect_random_section_from_clock(file, run);
}

// Only the random section depends on the run: arguments are ignored.
TEST_F(run_test, runs_with_and_without_arguments_agree_but_for_the_random_section) {
    const outcome plain = run_generator(dir);
    const auto first = file_bytes(datafile);
    const outcome with_args = run_generator(dir, {"--help", "-o", "other.dat", "x y"});
    const auto second = file_bytes(datafile);

    EXPECT_EQ(with_args.status, plain.status);
    EXPECT_EQ(with_args.out, plain.out);
    EXPECT_FALSE(fs::exists(dir / "other.dat"));
    ASSERT_EQ(first.size(), 108608u);
    ASSERT_EQ(second.size(), 108608u);
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + 43072, second.begin()));
    expect_random_section_from_clock(second, with_args);
}

TEST_F(run_test, file_that_cannot_be_opened_ends_the_run_after_the_banner) {
    // A directory in the file's place cannot be opened for writing, not even by root.
    fs::create_directory(datafile);
    std::ofstream(datafile / "keep") << "kept";

    const outcome run = run_generator(dir);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, banner + "\aCant open output file YUXSPLASM.DAT\n");
    EXPECT_TRUE(fs::is_directory(datafile));
    EXPECT_EQ(std::distance(fs::directory_iterator(datafile), fs::directory_iterator()), 1);
    EXPECT_EQ(file_bytes(datafile / "keep"), (std::vector<unsigned char>{'k', 'e', 'p', 't'}));
}

TEST_F(run_test, source_date_epoch_pins_the_seed_and_changes_nothing_else) {
    const struct {
        const char* value;
        std::uint16_t seed;
    } cases[] = {{"0", 0}, {"-1", 65535}, {"4294967301", 5}, {"4323283200", 4352}};
    for (const auto& c : cases) {
        const outcome run = run_pinned(dir, c.value);
        EXPECT_EQ(run.status, 0) << c.value;
        EXPECT_EQ(run.out, banner + phases + farewell) << c.value;
        EXPECT_EQ(run.err, "") << c.value;
        const auto file = file_bytes(datafile);
        expect_fixed_sections(file);
        EXPECT_TRUE(random_section_follows_seed(file, c.seed)) << c.value;
    }
    // Set but empty, it is as if it were unset: the clock.
    const outcome run = run_pinned(dir, "");
    EXPECT_EQ(run.status, 0);
    expect_random_section_from_clock(file_bytes(datafile), run);
}

TEST_F(run_test, malformed_source_date_epoch_is_refused_before_the_file_is_opened) {
    const struct {
        const char* value;
        const char* shown;  // as the message quotes it
        // clang-format off
    } cases[] = {{"abc", "abc"},    {" 1", " 1"},
                 {"+1", "+1"},      {"1.5", "1.5"},
                 {"0x10", "0x10"},  {"1700000000 ", "1700000000 "},
                 {"1\n", "1\\x0A"}, {"1\x7F", "1\\x7F"},
                 {"9223372036854775808", "9223372036854775808"}};
    // clang-format on
    const std::vector<unsigned char> old(100, 0xAA);
    for (const auto& c : cases) {
        write_bytes(datafile, old);
        const outcome run = run_pinned(dir, c.value);
        EXPECT_EQ(run.status, 255) << c.value;
        EXPECT_EQ(run.out, "") << c.value;
        const std::string start =
            "yuxplasm: SOURCE_DATE_EPOCH=\"" + std::string(c.shown) + "\" is not ";
        EXPECT_EQ(run.err.rfind(start, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.back(), '\n') << run.err;
        EXPECT_EQ(file_bytes(datafile), old) << c.value;
    }
}

// The console and the data file never share a file, by whatever name the shell reaches it,
// and whether SOURCE_DATE_EPOCH is unset, well-formed or not: the run writes nothing, ends
// with 255 and prints one line on the stream that does not go into the file, nowhere when
// both go there. What the shell's ">" emptied stays empty; with ">>" the file stays byte for
// byte.
TEST_F(run_test, console_sent_into_the_data_file_is_refused) {
    const std::string refusal =
        "yuxplasm: the console goes into YUXSPLASM.DAT, the file the run writes; nothing was "
        "written: send the console to another file or to the null device\n";
    const std::vector<unsigned char> old(100, 0xAA);
    const struct {
        const char* redirect;
        const char* epoch;  // SOURCE_DATE_EPOCH, or nullptr for none
        std::string out;
        std::string err;
        bool truncated;  // the shell empties the file before the run starts
        bool linked;     // the data file is a link to /dev/stdout, and out.bin the file kept
        // clang-format off
    } cases[] = {
        {"> YUXSPLASM.DAT",       nullptr, "",      refusal, true,  false},
        {">> YUXSPLASM.DAT",      nullptr, "",      refusal, false, false},
        {"> out.bin",             nullptr, "",      refusal, true,  true},
        {">> out.bin",            nullptr, "",      refusal, false, true},
        {"",                      nullptr, "",      refusal, false, true},  // the test's pipe
        {">>YUXSPLASM.DAT",       "5",     "",      refusal, false, false},
        {">>YUXSPLASM.DAT",       "x",     "",      refusal, false, false},
        {"2>>YUXSPLASM.DAT",      "5",     refusal, "",      false, false},
        {"2>>YUXSPLASM.DAT",      "x",     refusal, "",      false, false},
        {">>YUXSPLASM.DAT 2>&1",  "5",     "",      "",      false, false},
        {">>YUXSPLASM.DAT 2>&1",  "x",     "",      "",      false, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        temp_folder run_dir;
        const fs::path d = run_dir.path();
        const fs::path kept = c.linked ? d / "out.bin" : d / datafile::name;
        write_bytes(kept, old);
        if (c.linked) fs::create_symlink("/dev/stdout", d / datafile::name);
        std::vector<std::string> args = {"-c", "", YUXPLASM_BIN};
        if (c.epoch) {
            args[1] = "export SOURCE_DATE_EPOCH=\"$1\"; ";
            args.push_back(c.epoch);
        }
        args[1] += std::string("exec \"$0\" ") + c.redirect;
        const outcome run = run_program("/bin/sh", d, args);
        const std::string what = std::string(c.linked ? "link, " : "") + c.redirect +
                                 (c.epoch ? std::string(", SOURCE_DATE_EPOCH=") + c.epoch : "");
        EXPECT_EQ(run.status, 255) << what;
        EXPECT_EQ(run.out, c.out) << what;
        EXPECT_EQ(run.err, c.err) << what;
        EXPECT_EQ(file_bytes(kept), c.truncated ? std::vector<unsigned char>() : old) << what;
    }
    // Another file, or a link to standard output while the console goes elsewhere, is no clash.
    write_bytes(datafile, old);
    const outcome apart = run_program("/bin/sh", dir, {"-c", "exec \"$0\" > log", YUXPLASM_BIN});
    EXPECT_EQ(apart.status, 0) << apart.err;
    EXPECT_EQ(text_of(dir / "log"), banner + phases + farewell);
    expect_fixed_sections(file_bytes(datafile));
}

// A new data file gets what open(2) gives with 0666 under the umask, as any file a plain
// program writes.
TEST_F(run_test, new_data_file_has_the_permissions_of_the_umask) {
    const struct {
        const char* umask;
        fs::perms expected;
    } cases[] = {{"000", static_cast<fs::perms>(0666)},
                 {"022", static_cast<fs::perms>(0644)},
                 {"077", static_cast<fs::perms>(0600)},
                 {"027", static_cast<fs::perms>(0640)}};
    for (const auto& c : cases) {
        fs::remove(datafile);
        const outcome run =
            run_program("/bin/sh", dir,
                        {"-c", std::string("umask ") + c.umask + " && exec \"$0\"", YUXPLASM_BIN});
        EXPECT_EQ(run.status, 0) << c.umask << ": " << run.err;
        EXPECT_EQ(fs::status(datafile).permissions(), c.expected) << "umask " << c.umask;
    }
}

// Every write succeeds, but closing the file fails, as on a network file system that
// reports a lost write only then: the file is as incomplete as after a failed write.
TEST_F(run_test, failed_close_is_reported_instead_of_the_farewell) {
    const std::string strace = find_strace();
    if (strace.empty())
        GTEST_SKIP() << "strace is not installed or cannot trace here; it makes the close fail";
    const outcome run = run_with_failing_close(strace, YUXPLASM_BIN, dir, datafile.string(), {});
    EXPECT_EQ(run.status, 255) << run.err;
    EXPECT_EQ(run.out, banner + phases + "\n\aCant write output file YUXSPLASM.DAT\n");
}

// A link in the data file's place leads to a private device node, which is written through
// and never replaced. Every write to the full device fails with "no space left", as on a full
// disk: the run reports it instead of the farewell. A device that keeps nothing may take the
// console too, by the data file's name: that is no console in the data file.
TEST_F(run_test, symbolic_link_to_a_device_is_written_through_and_failed_writes_are_reported) {
    const std::string cant_write = "\n\aCant write output file YUXSPLASM.DAT\n";
    const struct {
        const char* device;
        const char* redirect;  // where the shell sends the console
        int status;
        std::string out;
    } cases[] = {
        {"null", "", 0, banner + phases + farewell},
        {"null", "> YUXSPLASM.DAT", 0, ""},
        {"null", ">> YUXSPLASM.DAT", 0, ""},
        {"full", "", 255, banner + phases + cant_write},
        {"full", "> YUXSPLASM.DAT", 255, ""},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.device) + " " + c.redirect;
        const temp_folder devices, run_dir;
        const std::string device = device_node(devices.path(), c.device);
        if (access(device.c_str(), W_OK) != 0)
            GTEST_SKIP() << "no writable " << c.device << " device of its own can be made here";
        fs::create_symlink(device, run_dir.path() / datafile::name);

        const outcome run =
            run_program("/bin/sh", run_dir.path(),
                        {"-c", std::string("exec \"$0\" ") + c.redirect, YUXPLASM_BIN});
        EXPECT_EQ(run.status, c.status) << what;
        EXPECT_EQ(run.out, c.out) << what;
        EXPECT_EQ(run.err, "") << what;
        EXPECT_TRUE(fs::is_symlink(run_dir.path() / datafile::name)) << what;
        EXPECT_TRUE(fs::is_character_file(device)) << what;
    }
}

// A file-size limit (ulimit -f) makes a write fail instead of ending the run, which reports
// it as any failed write.
TEST_F(run_test, file_size_limit_is_reported_as_a_failed_write) {
    const outcome run =
        run_program("/bin/sh", dir, {"-c", "ulimit -f 50 && exec \"$0\"", YUXPLASM_BIN});
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, banner + phases + "\n\aCant write output file YUXSPLASM.DAT\n");
    EXPECT_EQ(run.err, "");
}

// The console is not examined: a pipe whose reader is already gone fails every write to it,
// and the run still writes its whole file and ends with 0.
TEST_F(run_test, console_whose_reader_has_gone_does_not_end_the_run) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    unique_fd reader(ends[0]);
    const unique_fd writer(ends[1]);
    reader.reset();
    const pid_t pid = start_program(YUXPLASM_BIN, dir, {}, writer.get(), writer.get(), false);
    int signal = 0;
    EXPECT_EQ(wait_program(pid, &signal), 0);
    EXPECT_EQ(signal, 0);
    expect_fixed_sections(file_bytes(datafile));
}

// The first run is held 0.15 s after each of its writes, which spreads its 27 blocks over
// about four seconds. The second starts while the first writes its random section, in a
// later second of the clock than the first's seed: if both wrote at once, the file would
// hold the start of one random stream and the rest of another.
TEST_F(run_test, overlapping_runs_take_turns_and_leave_one_whole_file) {
    const std::string strace = find_strace();
    if (strace.empty())
        GTEST_SKIP() << "strace is not installed or cannot trace here; it holds a run mid-write";
    auto first = start_held_run(strace, YUXPLASM_BIN, dir, 150000);
    const bool writing_random = wait_for_size(datafile, datafile::random_offset);
    const std::time_t seeded_by = std::time(nullptr);
    while (writing_random && std::time(nullptr) == seeded_by)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::error_code ignored;
    const std::uintmax_t size_when_second_starts = fs::file_size(datafile, ignored);
    auto second_run = std::async(std::launch::async, [&] { return run_generator(dir); });
    // Until the held run's file is whole, the waiting run must not cut it short: not below
    // the size it had before the waiting run started, either.
    std::uintmax_t largest = size_when_second_starts, shrunk_to = datafile::file_size;
    while (largest < datafile::file_size &&
           second_run.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
        const std::uintmax_t size = fs::file_size(datafile, ignored);
        if (size < largest) shrunk_to = std::min(shrunk_to, size);
        largest = std::max(largest, size);
    }
    const outcome second = second_run.get();
    const outcome held = first.get();

    ASSERT_TRUE(writing_random) << "the held run never reached its random section: " << held.err;
    ASSERT_LT(size_when_second_starts, datafile::file_size) << "the held run ended too soon";
    EXPECT_EQ(shrunk_to, datafile::file_size) << "the file shrank while the held run wrote it";
    EXPECT_EQ(held.status, 0) << held.err;
    EXPECT_EQ(held.out, banner + phases + farewell);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, banner + phases + farewell);
    const auto file = file_bytes(datafile);
    expect_fixed_sections(file);
    expect_random_section_from_clock(file, second);
}

// A file opened while the console's descriptors are closed must not take one of their
// numbers, or what the program prints could land in it.
TEST_F(run_test, data_file_never_takes_a_closed_console_descriptor) {
    const std::string strace = find_strace();
    if (strace.empty())
        GTEST_SKIP() << "strace is not installed or cannot trace here; it shows the descriptors";
    std::vector<std::string> args = strace_options();
    const std::vector<std::string> closed = {
        "-o",        "trace.txt", "-e", "trace=%file",
        "--",        "/bin/sh",   "-c", "exec \"$0\" 0<&- 1>&- 2>&-",
        YUXPLASM_BIN};
    args.insert(args.end(), closed.begin(), closed.end());
    const outcome run = run_program(strace, dir, args);
    EXPECT_EQ(run.status, 0) << run.err;

    std::ifstream trace(dir / "trace.txt");
    int descriptor = -1;
    for (std::string line; std::getline(trace, line);) {
        const std::size_t result = line.rfind(" = ");
        if (line.find("open") != std::string::npos &&
            line.find("\"YUXSPLASM.DAT\"") != std::string::npos && result != std::string::npos)
            descriptor = std::stoi(line.substr(result + 3));
    }
    EXPECT_GE(descriptor, 3) << "the data file was opened on a console descriptor";
    const auto file = file_bytes(datafile);
    expect_fixed_sections(file);
    expect_random_section_from_clock(file, run);
}
