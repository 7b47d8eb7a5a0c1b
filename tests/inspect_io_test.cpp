// yuxplasm-inspect where POSIX systems alone can test it: the report's command to write the
// file again, a file being written, files that cannot be read or sized, a console that
// cannot be written, and exports through links, to devices, FIFOs and the inspector's own
// output, interrupted by signals, with permission bits, or that cannot be written whole.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "datafile/layout.h"
#include "held_run.h"
#include "inspect/report.h"
#include "inspector.h"
#include "tables/random.h"

namespace fs = std::filesystem;

namespace {

constexpr fs::perms readable_by_all =
    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

// strace, which holds, faults or counts the inspector's calls for the tests that need it, as
// needed_for says; "" when it is not installed or cannot trace here, the test then marked
// skipped with that reason, and to return at once.
std::string strace_or_skip(const char* needed_for) {
    std::string strace = find_strace();
    if (strace.empty())
        [needed_for] {
            GTEST_SKIP() << "strace is not installed or cannot trace here; it " << needed_for;
        }();
    return strace;
}

// What an export that was refused leaves: status 2, one line on standard error naming the
// target and why, the file at kept still holding text, and no name in dir but names.
void expect_refused(const outcome& r, const std::string& target, const std::string& why,
                    const fs::path& kept, const std::string& text, const fs::path& dir,
                    const std::set<std::string>& names, const std::string& what = "") {
    EXPECT_EQ(r.status, 2) << what;
    EXPECT_EQ(r.err, "yuxplasm-inspect: " + target + ": cannot be written: " + why + "\n") << what;
    EXPECT_TRUE(text_of(kept) == text) << what << ": " << kept << " was changed";
    EXPECT_EQ(names_in(dir), names) << what;
}

// Writes the data file into dir as plasma.dat and exports its palette there as palette.gpl:
// the palette's text, empty when the export failed; report, when given, gets the report.
std::string data_file_and_palette(const fs::path& dir, std::string* report = nullptr) {
    write_bytes(dir / "plasma.dat", valid_bytes());
    const outcome r = run_inspector(dir, {"--gpl", "palette.gpl", "plasma.dat"});
    if (report) *report = r.out;
    return r.status == 0 ? text_of(dir / "palette.gpl") : "";
}

// The inode number of a file.
ino_t file_inode(const fs::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Runs the inspector with its standard output redirected by the shell, as in ">/dev/full".
outcome run_inspector_redirected(const fs::path& dir, const std::string& redirect,
                                 const std::vector<std::string>& args) {
    std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" " + redirect, YUXPLASM_INSPECT_BIN};
    shell.insert(shell.end(), args.begin(), args.end());
    return run_program("/bin/sh", dir, shell);
}

// Reads a FIFO to its end on a thread of its own, while a program writes it. Both ends are
// opened here, before the thread starts: the test's own write end lets the read end open at
// once, and keeps the FIFO from ending before the program has written. Once the test lets go
// of it and the program is done, the reader sees the end, however the thread was scheduled.
class fifo_reader {
   public:
    explicit fifo_reader(const fs::path& path)
        : keeper_(open(path.c_str(), O_RDWR | O_CLOEXEC)),
          read_end_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        reader_ = std::thread([this] {
            char buf[4096];
            for (ssize_t n; read_end_ >= 0 && (n = read(read_end_, buf, sizeof buf)) > 0;)
                bytes_.insert(bytes_.end(), buf, buf + n);
        });
    }
    // Everything written to the FIFO, once the program is done with it.
    std::vector<unsigned char> finish() {
        if (keeper_ >= 0) close(keeper_);
        keeper_ = -1;
        reader_.join();
        if (read_end_ >= 0) close(read_end_);
        read_end_ = -1;
        return bytes_;
    }
    ~fifo_reader() {
        if (reader_.joinable()) finish();
    }

   private:
    int keeper_;
    int read_end_;
    std::vector<unsigned char> bytes_;
    std::thread reader_;
};

// Feeds bytes into a FIFO on a thread of its own, while a program reads it.
class fifo_writer {
   public:
    fifo_writer(const fs::path& path, std::vector<unsigned char> bytes) {
        writer_ = std::thread([path, bytes] {
            const int fd = open(path.c_str(), O_WRONLY);
            for (std::size_t at = 0; fd >= 0 && at < bytes.size();) {
                const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
                if (n <= 0) break;
                at += static_cast<std::size_t>(n);
            }
            if (fd >= 0) close(fd);
        });
    }
    ~fifo_writer() { writer_.join(); }

   private:
    std::thread writer_;
};

// A chain of folders deeper than PATH_MAX in a folder, made and removed one level at a time,
// as no path to its bottom can be used whole.
class deep_folder {
   public:
    deep_folder(const fs::path& top, int depth) {
        levels_.emplace_back(open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        for (int k = 0; k < depth && levels_.back().get() >= 0; ++k) {
            if (mkdirat(levels_.back().get(), step_.c_str(), 0700) != 0) break;
            levels_.emplace_back(
                openat(levels_.back().get(), step_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        }
        if (levels_.size() != static_cast<std::size_t>(depth) + 1 || levels_.back().get() < 0)
            throw std::runtime_error("cannot make the deep folders");
    }
    ~deep_folder() {
        for (const std::string& name : names()) unlinkat(bottom(), name.c_str(), 0);
        for (std::size_t k = levels_.size() - 1; k > 0; --k)
            unlinkat(levels_[k - 1].get(), step_.c_str(), AT_REMOVEDIR);
    }
    int bottom() const { return levels_.back().get(); }

    // The names in the bottom folder.
    std::set<std::string> names() const {
        std::set<std::string> found;
        // A folder of its own: a copy of bottom() would share its place in the listing.
        DIR* listing = fdopendir(openat(bottom(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        for (dirent* e; listing && (e = readdir(listing));)
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                found.insert(e->d_name);
        if (listing) closedir(listing);
        return found;
    }

    // Runs program with args in the bottom folder, reached from top by env -C one level at
    // a time.
    outcome run(const fs::path& top, const std::string& program,
                const std::vector<std::string>& args) const {
        std::vector<std::string> chain;
        for (std::size_t k = 1; k < levels_.size(); ++k)
            chain.insert(chain.end(), {"-C", step_, k + 1 < levels_.size() ? env : program});
        chain.insert(chain.end(), args.begin(), args.end());
        return run_program(env, top, chain);
    }

   private:
    static constexpr const char* env = "/usr/bin/env";
    const std::string step_ = std::string(200, 'd');
    std::vector<unique_fd> levels_;
};

}  // namespace

// The report's command, run in another folder, writes the same bytes again.
TEST(inspect_io_test, report_says_how_to_write_the_same_file_again) {
    const generated_file& g = generator_output();
    const outcome r = run_inspector(g.folder.path(), {});
    const std::string start = "\nto write this file again: SOURCE_DATE_EPOCH=";
    const std::size_t at = r.out.find(start);
    const std::size_t end = r.out.find(" yuxplasm\n", at);
    ASSERT_TRUE(at != std::string::npos && end != std::string::npos) << r.out;
    const std::string seconds = r.out.substr(at + start.size(), end - at - start.size());
    EXPECT_TRUE(contains(r.out, "likely generated at " + inspect::iso_utc(std::stoll(seconds))))
        << r.out;

    temp_folder other;
    const outcome again =
        run_program("/usr/bin/env", other.path(), {"SOURCE_DATE_EPOCH=" + seconds, YUXPLASM_BIN});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(file_bytes(other.path() / datafile::name) == g.bytes)
        << "SOURCE_DATE_EPOCH=" << seconds << " wrote other bytes";
}

// A name cannot forge a line of what the inspector prints: a damaged file named so that its
// name holds the line "valid data file" gets no such line, and each message about a name
// stays one line.
TEST(inspect_io_test, names_with_line_feeds_cannot_forge_lines) {
    temp_folder dir;
    const fs::path d = dir.path();
    const std::string forged = "bad\nvalid data file\n.dat";
    const std::string shown = "'bad'$'\\n''valid data file'$'\\n''.dat'";
    std::vector<unsigned char> damaged = valid_bytes();
    damaged[datafile::palette_offset] ^= 1;
    write_bytes(d / forged, damaged);

    const outcome r = run_inspector(d, {forged});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out.rfind(shown + ": 108608 bytes\n", 0), 0u) << r.out;
    EXPECT_FALSE(contains("\n" + r.out, "\nvalid data file\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "\nnot a valid data file\n")) << r.out;
    // Messages name it quoted too, each on one line.
    const std::string short_one = "short\n.dat";
    write_bytes(d / short_one, std::vector<unsigned char>(5, 0));
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err_start;
        // clang-format off
    } messages[] = {
        {{"--gpl", "no\nsuch/out.gpl", "plasma.dat"}, 2,
         "yuxplasm-inspect: 'no'$'\\n''such/out.gpl': No such file or directory ("},
        {{"--x\ny"}, 2, "yuxplasm-inspect: unknown option '--x'$'\\n''y' ("},
        {{"no\nsuch.dat"}, 2, "yuxplasm-inspect: 'no'$'\\n''such.dat': No such file or directory"},
        {{"--gpl", "out.gpl", short_one}, 1,
         "yuxplasm-inspect: nothing exported: 'short'$'\\n''.dat' does not hold"},
        {{"--gpl", forged, forged}, 2,
         "yuxplasm-inspect: " + shown + ": is the data file itself;"},
    };
    // clang-format on
    for (const auto& m : messages) {
        const outcome e = run_inspector(d, m.args);
        EXPECT_EQ(e.status, m.status) << m.err_start;
        EXPECT_EQ(std::count(e.err.begin(), e.err.end(), '\n'), 1) << e.err;
        EXPECT_EQ(e.err.rfind(m.err_start, 0), 0u) << e.err;
    }
}

// The inspector's standard output is the very file it inspects, by any name, a file or a
// FIFO: it prints one line on standard error, writes nothing, exports nothing, and ends with
// 2. What the shell's ">" emptied stays empty; with ">>" the file stays as it was. A device
// that keeps nothing, the null device, is no such file: it is inspected, and the report goes
// into it.
TEST(inspect_io_test, report_into_the_file_inspected_is_refused) {
    temp_folder dir, devices;
    const fs::path d = dir.path();
    fs::create_symlink("plasma.dat", d / "link.dat");
    ASSERT_EQ(mkfifo((d / "fifo.dat").c_str(), 0600), 0) << std::strerror(errno);
    std::set<std::string> names = {"plasma.dat", "link.dat", "fifo.dat"};
    const std::string null = device_node(devices.path(), "null");
    if (!null.empty()) {
        fs::create_symlink(null, d / "null.dat");
        names.insert("null.dat");
    }
    const struct {
        const char* redirect;
        std::vector<std::string> args;
        bool refused;
        bool emptied;  // whether the shell's ">" empties plasma.dat first
    } cases[] = {
        {">>plasma.dat", {"plasma.dat"}, true, false},
        {">plasma.dat", {"plasma.dat"}, true, true},
        {">>plasma.dat", {"link.dat"}, true, false},
        {">>link.dat", {"--gpl", "out.gpl", "plasma.dat"}, true, false},
        {"1<>fifo.dat", {"fifo.dat"}, true, false},
        {">>null.dat", {"null.dat"}, false, false},
        {">null.dat", {"null.dat"}, false, false},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.redirect) + " " + c.args.back();
        if (names.count(c.args.back()) == 0) continue;  // no device node could be made
        write_bytes(d / "plasma.dat", valid_bytes());
        const outcome r = run_inspector_redirected(d, c.redirect, c.args);
        if (c.refused) {
            EXPECT_EQ(r.status, 2) << what;
            EXPECT_EQ(r.err, "yuxplasm-inspect: " + c.args.back() +
                                 ": is where standard output goes; nothing was read or "
                                 "written: send the report to another file\n")
                << what;
        } else {
            // The null device holds no data file, and takes the report.
            EXPECT_EQ(r.status, 1) << what;
            EXPECT_EQ(r.err, "") << what;
        }
        EXPECT_EQ(r.out, "") << what;
        EXPECT_TRUE(file_bytes(d / "plasma.dat") ==
                    (c.emptied ? std::vector<unsigned char>() : valid_bytes()))
            << what;
        EXPECT_EQ(names_in(d), names) << what;
    }
    if (null.empty()) GTEST_SKIP() << "no device node of its own can be made here for its rows";
}

// A file that opens but cannot be read is an error, not a short file: /proc/self/mem has
// nothing mapped at its first bytes.
TEST(inspect_io_test, read_error_exits_with_status_two) {
    temp_folder dir;
    const outcome r = run_inspector(dir.path(), {"/proc/self/mem"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "yuxplasm-inspect: /proc/self/mem: Input/output error\n");
}

// Inspections share the file: one goes on while another reader holds a shared lock, and one
// waits while a writer holds an exclusive lock, as a run does, then reports on the file.
TEST(inspect_io_test, inspection_shares_the_file_with_readers_and_waits_for_a_writer) {
    temp_folder dir;
    const fs::path d = dir.path();
    write_bytes(d / "plasma.dat", valid_bytes());
    for (const bool exclusive : {false, true}) {
        const char* what = exclusive ? "exclusive" : "shared";
        const unique_fd held(open((d / "plasma.dat").c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(flock(held.get(), exclusive ? LOCK_EX : LOCK_SH), 0) << std::strerror(errno);
        const unique_fd out(
            open((d / "report").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        const pid_t pid =
            start_program(YUXPLASM_INSPECT_BIN, d, {"plasma.dat"}, out.get(), out.get(), false);
        // Beside a shared lock it ends within 10 s; behind an exclusive one it still waits
        // after 1 s, where it would take some 20 ms.
        int status = 0;
        pid_t ended = 0;
        for (int k = 0; k < (exclusive ? 10 : 100) && ended == 0; ++k) {
            usleep(100000);
            ended = waitpid(pid, &status, WNOHANG);
        }
        EXPECT_EQ(ended == pid, !exclusive) << what;
        flock(held.get(), LOCK_UN);
        if (ended == 0)
            status = wait_program(pid);
        else
            status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        EXPECT_EQ(status, 0) << what;
        EXPECT_TRUE(contains(text_of(d / "report"), "\nvalid data file\n")) << what;
    }
}

// Root reads files whatever their permission bits say: the case runs as a user without rights.
TEST(inspect_io_test, file_without_read_permission_exits_with_status_two) {
    temp_folder dir;
    write_bytes(dir.path() / "locked.dat", generator_output().bytes);
    fs::permissions(dir.path() / "locked.dat", fs::perms::none);
    give_to_unprivileged_user(dir.path());
    give_to_unprivileged_user(dir.path() / "locked.dat");
    outcome r;
    if (!run_inspector_unprivileged(dir.path(), {"locked.dat"}, r))
        GTEST_SKIP() << "no setpriv to drop root";
    if (r.status == 126 || r.status == 127)
        GTEST_SKIP() << "the unprivileged user cannot start the inspector here: " << r.err;
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "yuxplasm-inspect: locked.dat: Permission denied")) << r.err;
}

// A run is held 0.15 s after each write; the inspection starts once the run has begun
// writing, waits for it, and reports on the finished file.
TEST(inspect_io_test, inspection_during_a_run_reports_on_the_finished_file) {
    const std::string strace = strace_or_skip("holds a run mid-write");
    if (strace.empty()) return;
    temp_folder dir;
    auto held = start_held_run(strace, YUXPLASM_BIN, dir.path(), 150000);
    const bool writing = wait_for_size(dir.path() / datafile::name, 0);
    std::error_code ignored;
    const std::uintmax_t size_when_inspected = fs::file_size(dir.path() / datafile::name, ignored);
    const outcome r = run_inspector(dir.path(), {});
    const outcome run = held.get();

    ASSERT_TRUE(writing) << "the held run never wrote: " << run.err;
    ASSERT_LT(size_when_inspected, datafile::file_size) << "the held run ended too soon";
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "YUXSPLASM.DAT: 108608 bytes\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "\nvalid data file\n")) << r.out;
    bool from_the_run = false;
    for (std::time_t t = run.started; t <= run.ended; ++t)
        from_the_run |=
            contains(r.out, "from seed " + std::to_string(tables::clock_seed(t)) + "\n");
    EXPECT_TRUE(from_the_run) << "no second of the held run gives this seed:\n" << r.out;
}

// The size reported is that of what was read: a device that never ends has no size to
// tell, and a FIFO has the size of what came through it.
TEST(inspect_io_test, size_is_that_of_what_was_read) {
    temp_folder dir;
    const fs::path exact = dir.path() / "exact.fifo", short_one = dir.path() / "short.fifo";
    if (mkfifo(exact.c_str(), 0600) != 0 || mkfifo(short_one.c_str(), 0600) != 0)
        GTEST_SKIP() << "cannot make a FIFO here: " << std::strerror(errno);

    const outcome zero = run_inspector(dir.path(), {"/dev/zero"});
    EXPECT_EQ(zero.status, 1) << zero.err;
    EXPECT_EQ(zero.out,
              "/dev/zero: more than 108608 bytes, but a data file is exactly 108608 bytes\n"
              "not a valid data file\n");
    {
        // A FIFO's time is when it was last written, not when its data was: none is told.
        const timespec then[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, exact.c_str(), then, 0), 0) << std::strerror(errno);
        fifo_writer feed(exact, valid_bytes());
        const outcome r = run_inspector(dir.path(), {"exact.fifo"});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.out.rfind("exact.fifo: 108608 bytes\n", 0), 0u) << r.out;
        EXPECT_TRUE(contains(r.out, "\nvalid data file\n")) << r.out;
        EXPECT_FALSE(contains(r.out, "likely generated")) << r.out;
        EXPECT_TRUE(contains(r.out, "(the seed itself, as the file's time is unknown;")) << r.out;
    }
    {
        fifo_writer feed(short_one, std::vector<unsigned char>(50, 0));
        const outcome r = run_inspector(dir.path(), {"short.fifo"});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out,
                  "short.fifo: 50 bytes, but a data file is exactly 108608 bytes\n"
                  "not a valid data file\n");
    }
}

// Like GNU tools, the inspector reports output it could not write, whatever the output.
TEST(inspect_io_test, output_that_cannot_be_written_is_a_write_error) {
    const temp_folder devices;
    const std::string full = device_node(devices.path(), "full");
    if (access(full.c_str(), W_OK) != 0) GTEST_SKIP() << "no writable full device can be made here";
    temp_folder dir;
    write_bytes(dir.path() / datafile::name, valid_bytes());
    const std::string to_full = ">" + full;
    const struct {
        std::string redirect;
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {to_full, {}, "No space left on device"},
        {to_full, {"--help"}, "No space left on device"},
        {to_full, {"--version"}, "No space left on device"},
        {">&-", {}, "Bad file descriptor"},
        {">&-", {"--help"}, "Bad file descriptor"},
        {">&-", {"--version"}, "Bad file descriptor"},
    };
    for (const auto& c : cases) {
        const std::string what = c.redirect + (c.args.empty() ? "" : " " + c.args[0]);
        const outcome r = run_inspector_redirected(dir.path(), c.redirect, c.args);
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_EQ(r.err, std::string("yuxplasm-inspect: write error: ") + c.reason + "\n") << what;
    }
    // The run ends at the write error: no export follows a lost report.
    const outcome r = run_inspector_redirected(dir.path(), ">&-", {"--gpl", "out.gpl"});
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(fs::exists(dir.path() / "out.gpl"));
}

// Exports are independent: one that cannot be written stops none of the others, before it or
// after it; the run reports it and ends with status 2.
TEST(inspect_io_test, each_export_is_written_whatever_becomes_of_the_others) {
    temp_folder dir;
    const fs::path d = dir.path();
    write_bytes(d / "plasma.dat", valid_bytes());
    ASSERT_EQ(run_inspector(d, {"--js", "whole.mjs", "--gpl", "whole.gpl", "plasma.dat"}).status,
              0);
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> written;
        // clang-format off
    } cases[] = {
        {{"--gpl", "/dev/full", "--js", "out.mjs"}, {"out.mjs"}},
        {{"--js", "out.mjs", "--png", "/dev/full"}, {"out.mjs"}},
        {{"--js", "out.mjs", "--c-header", "/dev/full", "--gpl", "out.gpl"}, {"out.mjs", "out.gpl"}},
    };
    // clang-format on
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("plasma.dat");
        const outcome r = run_inspector(d, args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_EQ(r.err,
                  "yuxplasm-inspect: /dev/full: cannot be written: No space left on device\n")
            << c.args[0];
        for (const std::string& name : c.written) {
            const std::string whole = "whole" + name.substr(name.find('.'));
            EXPECT_EQ(text_of(d / name), text_of(d / whole)) << c.args[0] << ": " << name;
            fs::remove(d / name);
        }
    }
}

// A link that points nowhere yet lands on the file it would make, and on no other: an export
// through it and one to another name are two files.
TEST(inspect_io_test, dangling_link_and_another_name_are_two_files) {
    temp_folder dir;
    const fs::path d = dir.path();
    write_bytes(d / "plasma.dat", valid_bytes());
    fs::create_symlink("new.png", d / "dangling.png");
    const outcome r =
        run_inspector(d, {"--png", "dangling.png", "--gpl", "other.gpl", "plasma.dat"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(d / "dangling.png"));
    EXPECT_TRUE(fs::is_regular_file(d / "new.png"));
}

// Seen from a current folder deeper than PATH_MAX, names are still told apart by where they
// land, not by a full path that cannot be built.
TEST(inspect_io_test, exports_from_a_folder_deeper_than_path_max_are_told_apart) {
    temp_folder dir;
    const deep_folder deep(dir.path(), 25);  // 25 names of 201 bytes: past PATH_MAX, 4096
    const int fd = openat(deep.bottom(), "plasma.dat", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const ssize_t written = write(fd, valid_bytes().data(), valid_bytes().size());
    close(fd);
    ASSERT_EQ(written, static_cast<ssize_t>(valid_bytes().size()));

    const struct {
        std::vector<std::string> args;
        int status;
        const char* err_part;
        std::set<std::string> names;
    } cases[] = {
        {{"--gpl", "a.gpl", "--png", "./a.gpl"}, 2, "are the same file", {"plasma.dat"}},
        {{"--gpl", "a.gpl", "--png", "b.png"}, 0, "", {"plasma.dat", "a.gpl", "b.png"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("plasma.dat");
        const outcome r = deep.run(dir.path(), YUXPLASM_INSPECT_BIN, args);
        EXPECT_EQ(r.status, c.status) << c.args[1] << " " << c.args[3] << ": " << r.err;
        EXPECT_TRUE(contains(r.err, c.err_part)) << r.err;
        EXPECT_EQ(deep.names(), c.names) << c.args[1] << " " << c.args[3];
    }
}

// An export to the inspector's own standard output or error, by any name of it, goes
// through it: after the report, appending where the shell appends, into the very file the
// shell opened, never renamed over.
TEST(inspect_io_test, exports_to_the_inspectors_own_output_go_through_it) {
    temp_folder dir;
    const fs::path d = dir.path();
    std::string report;
    const std::string palette = data_file_and_palette(d, &report);
    ASSERT_FALSE(palette.empty());
    fs::create_symlink("log", d / "log_link");
    const struct {
        const char* redirect;
        const char* name;
        bool report_in_log;  // whether the report goes into the log too
        bool appended;       // whether the log's old line stays
        // clang-format off
    } cases[] = {
        {">>log", "/dev/stdout", true, true},
        {">>log", "/dev/fd/1", true, true},
        {">>log", "/proc/self/fd/1", true, true},
        {">>log", "log", true, true},
        {">>log", "log_link", true, true},
        {">log", "/dev/stdout", true, false},
        {"2>>log", "/dev/stderr", false, true},
        {"2>>log", "/proc/self/fd/2", false, true},
        {">>log 2>&1", "/dev/stderr", true, true},
    };
    // clang-format on
    for (const auto& c : cases) {
        const std::string what = std::string(c.redirect) + " " + c.name;
        std::ofstream(d / "log") << "PRECIOUS\n";
        const ino_t inode = file_inode(d / "log");
        const outcome r = run_inspector_redirected(d, c.redirect, {"--gpl", c.name, "plasma.dat"});
        EXPECT_EQ(r.status, 0) << what << ": " << r.err;
        EXPECT_EQ(text_of(d / "log"), std::string(c.appended ? "PRECIOUS\n" : "") +
                                          (c.report_in_log ? report : "") + palette)
            << what;
        EXPECT_EQ(file_inode(d / "log"), inode) << what << ": the log was replaced";
        EXPECT_EQ(names_in(d),
                  (std::set<std::string>{"plasma.dat", "palette.gpl", "log", "log_link"}))
            << what;
    }
}

// Output whose file was removed after the shell opened it has no name left to find it by:
// an export to /dev/stdout still goes through the output after the report, not over it.
TEST(inspect_io_test, export_to_output_whose_file_was_removed_goes_through_it) {
    temp_folder dir;
    const fs::path d = dir.path();
    std::string report;
    const std::string palette = data_file_and_palette(d, &report);
    ASSERT_FALSE(palette.empty());
    const unique_fd log(open((d / "log").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_GE(log.get(), 0) << std::strerror(errno);
    fs::remove(d / "log");
    const pid_t pid = start_program(YUXPLASM_INSPECT_BIN, d, {"--gpl", "/dev/stdout", "plasma.dat"},
                                    log.get(), log.get(), false);
    EXPECT_EQ(wait_program(pid), 0);
    std::string written;
    char buf[4096];
    for (ssize_t n;
         (n = pread(log.get(), buf, sizeof buf, static_cast<off_t>(written.size()))) > 0;)
        written.append(buf, static_cast<std::size_t>(n));
    EXPECT_TRUE(written == report + palette) << "the output holds:\n" << written.substr(0, 200);
    EXPECT_EQ(names_in(d), (std::set<std::string>{"plasma.dat", "palette.gpl"}));
}

// Every name a file may have can be exported to; at the longest, the temporary file takes a
// shorter name of its own.
TEST(inspect_io_test, exports_to_names_of_every_legal_length) {
    temp_folder dir;
    const fs::path d = dir.path();
    const std::string palette = data_file_and_palette(d);
    ASSERT_FALSE(palette.empty());
    // With a dot before and a dot and six letters after, a name of 247 bytes makes a
    // temporary name of 255, the longest; from 248 on, the temporary name is another.
    for (const std::size_t length : {1, 247, 248, 254, 255}) {
        const std::string name(length, 'p');
        const outcome r = run_inspector(d, {"--gpl", name, "plasma.dat"});
        EXPECT_EQ(r.status, 0) << length << ": " << r.err;
        EXPECT_EQ(text_of(d / name), palette) << length;
        EXPECT_EQ(names_in(d), (std::set<std::string>{"plasma.dat", "palette.gpl", name}))
            << length;
        fs::remove(d / name);
    }
}

// An export ended by a signal while it writes leaves no temporary file, the file it was to
// replace stays as it was, and the inspector ends by that signal. A file-size limit makes the
// write fail instead, and a signal ignored when the inspector started (as under nohup) stays
// ignored: the export is written whole.
TEST(inspect_io_test, interrupted_export_leaves_nothing_behind) {
    const std::string strace = strace_or_skip("sends the signal mid-write");
    if (strace.empty()) return;
    temp_folder dir, reference;
    const fs::path d = dir.path();
    write_bytes(d / "plasma.dat", valid_bytes());
    write_bytes(reference.path() / "plasma.dat", valid_bytes());
    ASSERT_EQ(run_inspector(reference.path(), {"--c-header", "whole.h", "plasma.dat"}).status, 0);
    const std::string whole = text_of(reference.path() / "whole.h");
    const struct {
        const char* what;
        const char* before;  // what the shell does before it starts the inspector
        int sent;            // the signal sent as the inspector starts its third write, or 0
        int ended_by;        // the signal that must end it, or 0
        int status;          // its exit status when no signal ends it
        const char* reason;  // why the export cannot be written, or "" when it is written
    } cases[] = {
        {"SIGINT", "", SIGINT, SIGINT, -1, ""},
        {"SIGTERM", "", SIGTERM, SIGTERM, -1, ""},
        {"SIGHUP", "", SIGHUP, SIGHUP, -1, ""},
        {"SIGQUIT", "", SIGQUIT, SIGQUIT, -1, ""},
        {"a file-size limit", "ulimit -f 100; ", 0, 0, 2, "File too large"},
        {"SIGHUP ignored at start", "trap '' HUP; ", SIGHUP, 0, 0, ""},
    };
    for (const auto& c : cases)
        for (const std::string& target : {std::string("old.h"), std::string(255, 'h')}) {
            const std::string what =
                std::string(c.what) + ", " + std::to_string(target.size()) + "-byte name";
            std::ofstream(d / target) << "previous\n";
            // SIGQUIT would leave a core file beside the target.
            const std::vector<std::string> args = {
                "-c",
                std::string("ulimit -c 0; ") + c.before + "exec \"$0\" \"$@\"",
                YUXPLASM_INSPECT_BIN,
                "--c-header",
                target,
                "plasma.dat"};
            // The report is the first write; the C header's first blocks follow it.
            const outcome r = c.sent != 0
                                  ? run_with_signal_at_write(strace, "/bin/sh", d, c.sent, 3, args)
                                  : run_program("/bin/sh", d, args);
            EXPECT_EQ(r.signal, c.ended_by) << what << ": status " << r.status << ", " << r.err;
            if (c.ended_by == 0) {
                EXPECT_EQ(r.status, c.status) << what;
                EXPECT_EQ(r.err, *c.reason ? "yuxplasm-inspect: " + target +
                                                 ": cannot be written: " + c.reason + "\n"
                                           : "")
                    << what;
            }
            EXPECT_TRUE(text_of(d / target) == (r.status == 0 ? whole : "previous\n")) << what;
            EXPECT_EQ(names_in(d), (std::set<std::string>{"plasma.dat", target})) << what;
            fs::remove(d / target);
        }
}

// A new export has the permissions open(2) gives with 0666 under the umask; one that replaces
// a file keeps that file's permission bits.
TEST(inspect_io_test, exports_have_the_permission_bits_a_plain_write_would_give) {
    temp_folder dir;
    const fs::path d = dir.path();
    write_bytes(d / "plasma.dat", valid_bytes());
    const struct {
        const char* umask;
        int existing;  // the mode of the file replaced, or -1 for none
        int expected;
        // clang-format off
    } cases[] = {
        {"022", -1, 0644}, {"077", -1, 0600}, {"000", -1, 0666}, {"027", -1, 0640},
        {"022", 0600, 0600}, {"077", 0664, 0664}, {"022", 0751, 0751}, {"000", 0604, 0604},
        // An export keeps only read, write and execute: never set-user-ID, set-group-ID or sticky.
        {"022", 04755, 0755}, {"022", 02755, 0755}, {"022", 01755, 0755},
    };
    // clang-format on
    for (const auto& c : cases) {
        const std::string what =
            std::string("umask ") + c.umask + ", existing " + std::to_string(c.existing);
        if (c.existing >= 0) {
            std::ofstream(d / "out.gpl") << "previous\n";
            fs::permissions(d / "out.gpl", static_cast<fs::perms>(c.existing));
        }
        const outcome r =
            run_program("/bin/sh", d,
                        {"-c", std::string("umask ") + c.umask + " && exec \"$0\" \"$@\"",
                         YUXPLASM_INSPECT_BIN, "--gpl", "out.gpl", "plasma.dat"});
        EXPECT_EQ(r.status, 0) << what << ": " << r.err;
        EXPECT_EQ(static_cast<int>(fs::status(d / "out.gpl").permissions()), c.expected) << what;
        fs::remove(d / "out.gpl");
    }
}

// An export to a symbolic link writes the file the link leads to, existing or yet to be
// made, through any chain of links, replacing it as any regular file; every link stays as it
// was.
TEST(inspect_io_test, export_through_a_link_writes_the_file_it_leads_to) {
    temp_folder dir;
    const fs::path d = dir.path();
    const std::string palette = data_file_and_palette(d);
    ASSERT_FALSE(palette.empty());
    fs::create_directory(d / "sub");
    fs::create_symlink("sub/real.gpl", d / "to_real.gpl");
    fs::create_symlink("sub/new.gpl", d / "to_new.gpl");
    fs::create_symlink("to_real.gpl", d / "chain.gpl");
    // Ten links one after another, as many systems allow forty.
    std::set<std::string> links = {"to_real.gpl", "to_new.gpl", "chain.gpl", "long_text.gpl"};
    for (int k = 1; k <= 10; ++k) {
        const std::string name = "chain" + std::to_string(k) + ".gpl";
        fs::create_symlink(k == 1 ? "sub/real.gpl" : "chain" + std::to_string(k - 1) + ".gpl",
                           d / name);
        links.insert(name);
    }
    // A link whose text is longer than a first guess at its size would be.
    std::string long_text = "sub";
    while (long_text.size() <= 300) long_text += "/.";
    fs::create_symlink(long_text + "/real.gpl", d / "long_text.gpl");
    std::set<std::string> names = links;
    names.insert({"plasma.dat", "palette.gpl", "sub"});
    const struct {
        const char* link;
        const char* file;
        // clang-format off
    } cases[] = {
        {"to_real.gpl", "sub/real.gpl"},
        {"to_new.gpl", "sub/new.gpl"},
        {"chain.gpl", "sub/real.gpl"},
        {"chain10.gpl", "sub/real.gpl"},
        {"long_text.gpl", "sub/real.gpl"},
    };
    // clang-format on
    for (const auto& c : cases) {
        std::ofstream(d / "sub" / "real.gpl") << "previous\n";
        fs::remove(d / "sub" / "new.gpl");
        const ino_t old_file = file_inode(d / c.file);
        const outcome r = run_inspector(d, {"--gpl", c.link, "plasma.dat"});
        EXPECT_EQ(r.status, 0) << c.link << ": " << r.err;
        EXPECT_EQ(text_of(d / c.file), palette) << c.link;
        EXPECT_NE(file_inode(d / c.file), old_file) << c.link << ": written over, not replaced";
        EXPECT_EQ(fs::read_symlink(d / "to_real.gpl"), "sub/real.gpl") << c.link;
        EXPECT_EQ(fs::read_symlink(d / "to_new.gpl"), "sub/new.gpl") << c.link;
        EXPECT_EQ(fs::read_symlink(d / "chain.gpl"), "to_real.gpl") << c.link;
        for (const std::string& link : links) EXPECT_TRUE(fs::is_symlink(d / link)) << c.link;
        EXPECT_EQ(names_in(d), names) << c.link;
    }
}

// A close that fails, as on a network file system that reports a lost write only then, is a
// failed export.
TEST(inspect_io_test, export_whose_close_fails_is_reported) {
    const std::string strace = strace_or_skip("makes the close fail");
    if (strace.empty()) return;
    temp_folder dir;
    write_bytes(dir.path() / "plasma.dat", valid_bytes());
    const temp_folder devices;
    const std::string null = device_node(devices.path(), "null");
    if (null.empty()) GTEST_SKIP() << "no device node of its own can be made here";
    const outcome r = run_with_failing_close(strace, YUXPLASM_INSPECT_BIN, dir.path(), null,
                                             {"--gpl", null, "plasma.dat"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "yuxplasm-inspect: " + null + ": cannot be written: Input/output error\n");
}

// The handlers that remove a temporary file on a signal are set once for the run, however
// many exports it writes.
TEST(inspect_io_test, signal_handlers_are_set_once_per_run) {
    const std::string strace = strace_or_skip("counts the calls");
    if (strace.empty()) return;
    temp_folder dir;
    write_bytes(dir.path() / "plasma.dat", valid_bytes());
    const int one = count_calls(strace, YUXPLASM_INSPECT_BIN, dir.path(), "rt_sigaction",
                                {"--gpl", "a.gpl", "plasma.dat"});
    ASSERT_GE(one, 0) << "the inspector failed under strace";
    const int five = count_calls(strace, YUXPLASM_INSPECT_BIN, dir.path(), "rt_sigaction",
                                 {"--gpl", "b.gpl", "--png", "b.png", "--c-header", "b.h", "--asm",
                                  "b.inc", "--js", "b.mjs", "plasma.dat"});
    EXPECT_GT(one, 0);
    EXPECT_EQ(five, one) << "handlers set again for each export";
}

// The inspector, unlike the generator, ends on a broken pipe, as other tools do; started with
// SIGPIPE ignored, as its manual page says, it reports a write error instead.
TEST(inspect_io_test, inspector_ends_on_a_broken_pipe) {
    temp_folder dir;
    for (const bool ignored : {false, true}) {
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        unique_fd reader(ends[0]);
        const unique_fd writer(ends[1]);
        reader.reset();
        const unique_fd err(
            open((dir.path() / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        // A signal the shell ignores stays ignored across exec: the inspector starts so.
        const std::string start =
            std::string(ignored ? "trap '' PIPE; " : "") + "exec \"$0\" --help";
        const pid_t pid = start_program("/bin/sh", dir.path(), {"-c", start, YUXPLASM_INSPECT_BIN},
                                        writer.get(), err.get(), false);
        int ended_by = 0;
        EXPECT_EQ(wait_program(pid, &ended_by), ignored ? 2 : -1) << ignored;
        EXPECT_EQ(ended_by, ignored ? 0 : SIGPIPE) << ignored;
        EXPECT_EQ(text_of(dir.path() / "err"),
                  ignored ? "yuxplasm-inspect: write error: Broken pipe\n" : "");
    }
}

// A device or a FIFO is written directly and stays what it is.
TEST(inspect_io_test, exports_to_a_device_or_a_fifo_are_written_directly) {
    temp_folder dir;
    const fs::path d = dir.path();
    write_bytes(d / "plasma.dat", valid_bytes());
    if (mkfifo((d / "palette.fifo").c_str(), 0600) != 0)
        GTEST_SKIP() << "cannot make a FIFO here: " << std::strerror(errno);

    ASSERT_EQ(run_inspector(d, {"--gpl", "palette.gpl", "plasma.dat"}).status, 0);
    fifo_reader reader(d / "palette.fifo");
    const outcome through_fifo = run_inspector(d, {"--gpl", "palette.fifo", "plasma.dat"});
    EXPECT_EQ(through_fifo.status, 0) << through_fifo.err;
    EXPECT_TRUE(reader.finish() == file_bytes(d / "palette.gpl"));
    EXPECT_TRUE(fs::is_fifo(d / "palette.fifo"));

    const temp_folder devices;
    const std::string full = device_node(devices.path(), "full");
    if (access(full.c_str(), W_OK) == 0) {
        const outcome r = run_inspector(d, {"--c-header", full, "plasma.dat"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err,
                  "yuxplasm-inspect: " + full + ": cannot be written: No space left on device\n");
        EXPECT_TRUE(fs::is_character_file(full));
    }
    const std::string null = device_node(devices.path(), "null");
    if (!null.empty()) {
        const outcome r = run_inspector(d, {"--png", null, "plasma.dat"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::is_character_file(null));
    }
    EXPECT_EQ(names_in(d), (std::set<std::string>{"plasma.dat", "palette.fifo", "palette.gpl"}));
}

// A file its owner made read-only is not replaced, though its folder would let a new file
// take its name. Root passes every permission check: the case runs as a user without rights.
TEST(inspect_io_test, export_over_a_read_only_file_is_refused) {
    temp_folder dir;
    const fs::path d = dir.path();
    write_bytes(d / "plasma.dat", valid_bytes());
    fs::permissions(d / "plasma.dat", readable_by_all);
    std::ofstream(d / "kept.gpl") << "previous\n";
    fs::permissions(d / "kept.gpl", fs::perms::owner_read);
    give_to_unprivileged_user(d);
    give_to_unprivileged_user(d / "kept.gpl");
    outcome r;
    if (!run_inspector_unprivileged(d, {"--gpl", "kept.gpl", "plasma.dat"}, r))
        GTEST_SKIP() << "no setpriv to drop root";
    if (r.status == 126 || r.status == 127)
        GTEST_SKIP() << "the unprivileged user cannot start the inspector here: " << r.err;
    expect_refused(r, "kept.gpl", "Permission denied", d / "kept.gpl", "previous\n", d,
                   {"plasma.dat", "kept.gpl"});
}

// A folder that takes no new names leaves no room for a temporary file beside the target; a
// file there that its user may write is then written over in place, as a plain write would.
TEST(inspect_io_test, writable_file_in_a_folder_that_takes_no_new_names_is_written_in_place) {
    temp_folder dir;
    const fs::path closed = dir.path() / "closed";
    fs::create_directory(closed);
    const std::string palette = data_file_and_palette(dir.path());
    ASSERT_FALSE(palette.empty());
    // Longer than the export: a write that does not cut the file first would keep its tail.
    std::ofstream(closed / "out.gpl") << std::string(2 * palette.size(), 'x');
    fs::permissions(closed / "out.gpl", fs::perms::owner_read | fs::perms::owner_write |
                                            fs::perms::group_read | fs::perms::group_write |
                                            fs::perms::others_read | fs::perms::others_write);
    // Root makes files in any folder: the case runs as a user without that right.
    fs::permissions(dir.path(), readable_by_all | fs::perms::owner_all | fs::perms::group_exec |
                                    fs::perms::others_exec);
    fs::permissions(dir.path() / "plasma.dat", readable_by_all);
    fs::permissions(closed, readable_by_all | fs::perms::owner_exec | fs::perms::group_exec |
                                fs::perms::others_exec);
    outcome r;
    if (!run_inspector_unprivileged(dir.path(), {"--gpl", "closed/out.gpl", "plasma.dat"}, r))
        GTEST_SKIP() << "no setpriv to drop root";
    fs::permissions(closed, fs::perms::owner_all);
    if (r.status == 126 || r.status == 127)
        GTEST_SKIP() << "the unprivileged user cannot start the inspector here: " << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names_in(closed), (std::set<std::string>{"out.gpl"}));
    EXPECT_TRUE(text_of(closed / "out.gpl") == palette) << "the old file's tail was kept";
}

namespace {

// A tmpfs of size bytes (64 KiB unless told) mounted on a fresh folder, unmounted when the
// object goes; root only.
class small_file_system {
   public:
    explicit small_file_system(const std::string& size = "64k") {
        const std::string options = "size=" + size + ",mode=0755";
        if (mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, options.c_str()) != 0)
            failure_ = std::strerror(errno);
    }
    ~small_file_system() {
        if (failure_.empty()) umount2(folder_.path().c_str(), MNT_DETACH);
    }
    const std::string& failure() const { return failure_; }
    const fs::path& path() const { return folder_.path(); }

   private:
    temp_folder folder_;
    std::string failure_;
};

}  // namespace

// An export that does not fit leaves nothing behind, and the file it was to replace stays.
TEST(inspect_io_test, export_on_a_full_file_system_leaves_nothing_behind) {
    small_file_system small;
    if (!small.failure().empty())
        GTEST_SKIP() << "cannot mount a 64 KiB tmpfs here (it needs root): " << small.failure();
    temp_folder dir;
    write_bytes(dir.path() / "plasma.dat", valid_bytes());
    const fs::path out = small.path();
    std::ofstream(out / "old.h") << "previous\n";
    std::ofstream(out / "old.png") << "previous\n";

    // The C header (about 430 KiB) and the picture (about 100 KiB) do not fit; the GIMP
    // palette (22 KiB) does.
    const struct {
        const char* option;
        const char* name;
    } too_large[] = {{"--c-header", "old.h"}, {"--png", "old.png"}, {"--c-header", "new.h"}};
    for (const auto& c : too_large) {
        const std::string path = (out / c.name).string();
        const outcome r = run_inspector(dir.path(), {c.option, path, "plasma.dat"});
        expect_refused(r, path, "No space left on device", out / "old.h", "previous\n", out,
                       {"old.h", "old.png"}, c.name);
    }
    EXPECT_TRUE(text_of(out / "old.h") == "previous\n") << "old.h was replaced";
    EXPECT_TRUE(text_of(out / "old.png") == "previous\n") << "old.png was replaced";

    const outcome fits =
        run_inspector(dir.path(), {"--gpl", (out / "old.h").string(), "plasma.dat"});
    EXPECT_EQ(fits.status, 0) << fits.err;
    EXPECT_EQ(text_of(out / "old.h").rfind("GIMP Palette\n", 0), 0u);
    EXPECT_EQ(names_in(out), (std::set<std::string>{"old.h", "old.png"}));
}

// A finished export that cannot take the target's place (a file mounted there cannot be
// renamed over) leaves no temporary file, and the target stays as it was.
TEST(inspect_io_test, export_that_cannot_be_renamed_into_place_leaves_nothing_behind) {
    temp_folder dir;
    const fs::path d = dir.path();
    write_bytes(d / "plasma.dat", valid_bytes());
    std::ofstream(d / "bound.gpl") << "bound\n";
    std::ofstream(d / "mounted.gpl") << "previous\n";
    if (mount((d / "bound.gpl").c_str(), (d / "mounted.gpl").c_str(), nullptr, MS_BIND, nullptr) !=
        0)
        GTEST_SKIP() << "cannot bind-mount a file here (it needs root): " << std::strerror(errno);
    const outcome r = run_inspector(d, {"--gpl", "mounted.gpl", "plasma.dat"});
    const std::set<std::string> names = names_in(d);
    const std::string seen = text_of(d / "mounted.gpl");
    umount2((d / "mounted.gpl").c_str(), MNT_DETACH);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "yuxplasm-inspect: mounted.gpl: cannot be written: Device or resource busy\n");
    EXPECT_EQ(names, (std::set<std::string>{"plasma.dat", "bound.gpl", "mounted.gpl"}));
    EXPECT_EQ(seen, "bound\n");
    EXPECT_EQ(text_of(d / "mounted.gpl"), "previous\n");
}

namespace {

// Whether some process has a file without a name open in dir: an export's temporary file
// made with O_TMPFILE, which /proc shows as "dir/#inode (deleted)".
bool unnamed_file_open_in(const fs::path& dir) {
    const std::string prefix = dir.string() + "/#";
    std::error_code ignored;
    for (const auto& process : fs::directory_iterator("/proc", ignored)) {
        for (const auto& fd : fs::directory_iterator(process.path() / "fd", ignored)) {
            const std::string target = fs::read_symlink(fd.path(), ignored).string();
            if (target.rfind(prefix, 0) == 0) return true;
        }
    }
    return false;
}

// Whether an export's temporary file is being written in dir: by its name, where the file
// system makes it with one, or as a file without a name.
bool temporary_file_in(const fs::path& dir, const std::string& target) {
    for (const std::string& name : names_in(dir))
        if (name.rfind("." + target + ".", 0) == 0) return true;
    return unnamed_file_open_in(dir);
}

// The inspector's arguments for a run on a file system without O_TMPFILE and
// RENAME_NOREPLACE, or on this one; the program to start is the first.
std::vector<std::string> inspector_on(bool old_file_system, const std::vector<std::string>& args) {
    std::vector<std::string> line;
    if (old_file_system)
        line = {"/usr/bin/env", std::string("LD_PRELOAD=") + YUXPLASM_OLD_FILE_SYSTEM};
    line.push_back(YUXPLASM_INSPECT_BIN);
    line.insert(line.end(), args.begin(), args.end());
    return line;
}

}  // namespace

// A name that was free when the export started and that another program takes while the
// export is written (as a second export does on a file system that ignores letter case) is
// not taken over: the other file stays, and no temporary file is left. So on a file system
// that makes no file without a name and cannot refuse a name in a rename, where the name is
// looked at just before the rename.
TEST(inspect_io_test, export_never_replaces_a_file_made_while_it_was_written) {
    const std::string strace = strace_or_skip("holds the export mid-write");
    if (strace.empty()) return;
    for (const bool old_file_system : {false, true}) {
        const std::string what = old_file_system ? "old file system" : "this file system";
        temp_folder dir;
        const fs::path d = dir.path();
        write_bytes(d / "plasma.dat", valid_bytes());
        const std::vector<std::string> line =
            inspector_on(old_file_system, {"--gpl", "new.gpl", "plasma.dat"});
        auto held = start_held_run(strace, line[0], d, 300000, {line.begin() + 1, line.end()});
        bool writing = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!writing && std::chrono::steady_clock::now() < deadline) {
            writing = temporary_file_in(d, "new.gpl");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::ofstream(d / "new.gpl") << "another program's\n";
        const outcome r = held.get();
        ASSERT_TRUE(writing) << what << ": the export never started its temporary file: " << r.err;
        expect_refused(r, "new.gpl", "File exists", d / "new.gpl", "another program's\n", d,
                       {"plasma.dat", "new.gpl"}, what);
    }
}

// An export reaches the disk before it takes the old file's place or its new name, on a file
// system that makes files without a name and on one that cannot: a sync that fails is a
// failed export, the old file stays, and a new name stays free.
TEST(inspect_io_test, export_that_cannot_reach_the_disk_leaves_the_old_file) {
    const std::string strace = strace_or_skip("makes the sync fail");
    if (strace.empty()) return;
    for (const bool old_file_system : {false, true})
        for (const bool existing : {true, false}) {
            const std::string what = std::string(old_file_system ? "old file system" : "") +
                                     (existing ? " over old.gpl" : " to a new old.gpl");
            temp_folder dir;
            const fs::path d = dir.path();
            write_bytes(d / "plasma.dat", valid_bytes());
            std::set<std::string> names = {"plasma.dat"};
            if (existing) {
                std::ofstream(d / "old.gpl") << "previous\n";
                names.insert("old.gpl");
            }
            const std::vector<std::string> line =
                inspector_on(old_file_system, {"--gpl", "old.gpl", "plasma.dat"});
            const outcome r = run_with_failing_calls(strace, line[0], d, "fsync,fdatasync", "EIO",
                                                     {line.begin() + 1, line.end()});
            EXPECT_EQ(r.status, 2) << what;
            EXPECT_EQ(r.err, "yuxplasm-inspect: old.gpl: cannot be written: Input/output error\n")
                << what;
            if (existing) {
                EXPECT_EQ(text_of(d / "old.gpl"), "previous\n") << what;
            }
            EXPECT_EQ(names_in(d), names) << what;
        }
}

// The temporary file without a name is linked by its descriptor, or else, where the system
// does not let this program do so, through its link in /proc, which must be followed to the
// file: the export then ends as any other, over an old file or under a new name.
TEST(inspect_io_test, export_linked_through_proc_when_the_descriptor_cannot_be_linked) {
    const std::string strace = strace_or_skip("makes the first link fail");
    if (strace.empty()) return;
    for (const bool existing : {true, false}) {
        const std::string what = existing ? "over old.gpl" : "to a new old.gpl";
        temp_folder dir;
        const fs::path d = dir.path();
        const std::string palette = data_file_and_palette(d);
        ASSERT_FALSE(palette.empty());
        fs::remove(d / "palette.gpl");
        if (existing) std::ofstream(d / "old.gpl") << "previous\n";
        // As Linux before 6.10 refuses AT_EMPTY_PATH to a program without CAP_DAC_READ_SEARCH.
        const outcome r = run_with_first_call_failing(strace, YUXPLASM_INSPECT_BIN, d, "linkat",
                                                      "ENOENT", {"--gpl", "old.gpl", "plasma.dat"});
        EXPECT_EQ(r.status, 0) << what << ": " << r.err;
        EXPECT_EQ(r.err, "") << what;
        EXPECT_TRUE(text_of(d / "old.gpl") == palette) << what;
        EXPECT_EQ(names_in(d), (std::set<std::string>{"plasma.dat", "old.gpl"})) << what;
    }
}

namespace {

// A file system mounted on a folder, over what was there, until the object goes.
class mounted_tmpfs {
   public:
    explicit mounted_tmpfs(const fs::path& at) : at_(at) {
        if (mount("tmpfs", at.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0)
            failure_ = std::strerror(errno);
    }
    ~mounted_tmpfs() {
        if (failure_.empty()) umount2(at_.c_str(), MNT_DETACH);
    }
    mounted_tmpfs(const mounted_tmpfs&) = delete;
    mounted_tmpfs& operator=(const mounted_tmpfs&) = delete;
    const std::string& failure() const { return failure_; }

   private:
    fs::path at_;
    std::string failure_;
};

}  // namespace

// Standard input reads a file that a second file system, mounted over its folder since, hides
// behind a file of the same name and inode number. /dev/stdin names the hidden file, though
// its link's text names the visible one: the export goes through standard input's own file,
// and the visible file, of the same inode on another device, stays as it was. The mounts
// are made in a mount namespace of the test's own, gone when it ends.
TEST(inspect_io_test, export_to_standard_input_under_a_mount_writes_its_own_file) {
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no mount namespace of its own here (it needs root): "
                     << std::strerror(errno);
    temp_folder dir;
    const fs::path d = dir.path(), place = d / "place";
    write_bytes(d / "plasma.dat", valid_bytes());
    fs::create_directory(place);
    const mounted_tmpfs lower(place);
    ASSERT_EQ(lower.failure(), "");
    std::ofstream(place / "in.gpl") << "standard input's\n";
    const unique_fd input(open((place / "in.gpl").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(input.get(), 0) << std::strerror(errno);
    const mounted_tmpfs upper(place);
    ASSERT_EQ(upper.failure(), "");
    std::ofstream(place / "in.gpl") << "visible\n";
    struct stat held {
    }, visible{};
    ASSERT_EQ(fstat(input.get(), &held), 0);
    ASSERT_EQ(stat((place / "in.gpl").c_str(), &visible), 0);
    ASSERT_NE(held.st_dev, visible.st_dev);
    if (held.st_ino != visible.st_ino)
        GTEST_SKIP() << "these file systems number their files differently";

    const std::string held_name =
        "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(input.get());
    const outcome r = run_program(
        "/bin/sh", d,
        {"-c", "exec \"$0\" --gpl /dev/stdin plasma.dat <\"$1\"", YUXPLASM_INSPECT_BIN, held_name});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string shown = text_of(place / "in.gpl"), held_text = text_of(held_name);
    EXPECT_TRUE(shown == "visible\n") << "the visible file was written: " << shown.substr(0, 40);
    EXPECT_EQ(held_text.rfind("GIMP Palette\n", 0), 0u) << held_text.substr(0, 40);
    EXPECT_EQ(names_in(place), std::set<std::string>{"in.gpl"});
}

// An export killed while it writes (SIGKILL, which no program can catch, as a power cut)
// leaves nothing behind where the file system makes files without a name: the old file
// stays, and a missing one stays missing. Where it cannot, the temporary file stays, under a
// name that starts with a dot and the target's name.
TEST(inspect_io_test, export_killed_while_it_writes_leaves_nothing_behind) {
    const std::string strace = strace_or_skip("kills the export mid-write");
    if (strace.empty()) return;
    temp_folder dir;
    const fs::path d = dir.path();
    write_bytes(d / "plasma.dat", valid_bytes());
    // The report is the first write; the C header's blocks follow it, about 80 of them.
    for (const bool old_file_system : {false, true})
        for (const int write : {2, 3, 40, 70})
            for (const bool existing : {true, false}) {
                const std::string what = std::string(old_file_system ? "old file system" : "") +
                                         (existing ? " over old.h" : " to a new old.h") +
                                         ", killed at write " + std::to_string(write);
                if (existing) std::ofstream(d / "old.h") << "previous\n";
                const std::vector<std::string> line =
                    inspector_on(old_file_system, {"--c-header", "old.h", "plasma.dat"});
                const outcome r = run_with_signal_at_write(strace, line[0], d, SIGKILL, write,
                                                           {line.begin() + 1, line.end()});
                EXPECT_EQ(r.signal, SIGKILL) << what << ": status " << r.status << ", " << r.err;
                const std::set<std::string> left = names_in(d);
                std::set<std::string> expected = {"plasma.dat"};
                if (existing) {
                    EXPECT_EQ(text_of(d / "old.h"), "previous\n") << what;
                    expected.insert("old.h");
                }
                if (!old_file_system) {
                    EXPECT_EQ(left, expected) << what;
                } else {
                    // One temporary file, by its name, once the export has begun to write it.
                    std::size_t temporary = 0;
                    for (const std::string& name : left)
                        if (name.rfind(".old.h.", 0) == 0) ++temporary, fs::remove(d / name);
                    EXPECT_EQ(temporary, 1u) << what;
                }
                fs::remove(d / "old.h");
            }
}

// An export killed (SIGKILL) at its last step, held there by strace, leaves what the manual
// promises. A new name: nothing, for a file without a name is linked as the target itself,
// complete, and never renamed. Replacing a file, or where the file system makes no file
// without a name: the old file as it was, and a whole copy of the export under a hidden
// temporary name.
TEST(inspect_io_test, export_killed_at_its_last_step_leaves_what_the_manual_says) {
    const std::string strace = strace_or_skip("holds the export at its last step");
    if (strace.empty()) return;
    std::vector<long> renames = {SYS_renameat, SYS_renameat2};
#ifdef SYS_rename
    renames.push_back(SYS_rename);
#endif
    const struct {
        bool old_file_system;
        bool existing;
        bool at_rename;  // held at the rename, else at the link
        bool reached;    // the export makes that call
        bool copy_left;  // a whole copy is left under a hidden name
        // clang-format off
    } cases[] = {
        {false, false, false, true,  false},
        {false, false, true,  false, false},
        {false, true,  true,  true,  true},
        {true,  false, true,  true,  true},
        {true,  true,  true,  true,  true},
    };
    // clang-format on
    temp_folder dir;
    const fs::path d = dir.path();
    write_bytes(d / "plasma.dat", valid_bytes());
    const outcome whole =
        run_program(YUXPLASM_INSPECT_BIN, d, {"--c-header", "whole.h", "plasma.dat"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::vector<unsigned char> export_bytes = file_bytes(d / "whole.h");
    fs::remove(d / "whole.h");
    for (const auto& c : cases) {
        const std::string what = std::string(c.old_file_system ? "old file system, " : "") +
                                 (c.existing ? "over old.h" : "to a new old.h") + ", held at " +
                                 (c.at_rename ? "the rename" : "the link");
        if (c.existing) std::ofstream(d / "old.h") << "previous\n";
        const std::vector<std::string> line =
            inspector_on(c.old_file_system, {"--c-header", "old.h", "plasma.dat"});
        const pid_t run = start_held_at_calls(strace, line[0], d,
                                              c.at_rename ? "rename,renameat,renameat2" : "linkat",
                                              20000000, {line.begin() + 1, line.end()});
        const bool held =
            wait_until_held(run, c.at_rename ? renames : std::vector<long>{SYS_linkat});
        if (held) kill(-run, SIGKILL);
        int signal = 0;
        const int status = wait_program(run, &signal);
        EXPECT_EQ(held, c.reached) << what;
        std::set<std::string> expected = {"plasma.dat"};
        if (c.existing || !c.reached) expected.insert("old.h");
        if (c.reached) {
            EXPECT_EQ(signal, SIGKILL) << what << ": status " << status;
            if (c.existing) {
                EXPECT_EQ(text_of(d / "old.h"), "previous\n") << what;
            }
        } else {
            EXPECT_EQ(status, 0) << what;
            EXPECT_EQ(file_bytes(d / "old.h"), export_bytes) << what;
        }
        const std::set<std::string> left = names_in(d);
        std::size_t copies = 0;
        for (const std::string& name : left)
            if (name.rfind(".old.h.", 0) == 0 && name.size() == 13) {
                ++copies;
                EXPECT_EQ(file_bytes(d / name), export_bytes) << what << ": " << name;
                expected.insert(name);
            }
        EXPECT_EQ(copies, c.copy_left ? 1u : 0u) << what;
        EXPECT_EQ(left, expected) << what;
        for (const std::string& name : left)
            if (name != "plasma.dat") fs::remove(d / name);
    }
}

// Two file systems number their files alike (each fresh tmpfs gives its first file the same
// inode): files are told apart by device and inode together, existing or yet to be made.
TEST(inspect_io_test, files_on_two_file_systems_are_never_the_same) {
    small_file_system first("1m"), second("1m");
    if (!first.failure().empty() || !second.failure().empty())
        GTEST_SKIP() << "cannot mount a tmpfs here (it needs root): " << first.failure();
    write_bytes(first.path() / "plasma.dat", valid_bytes());
    std::ofstream(second.path() / "old.gpl") << "previous\n";
    if (file_inode(first.path() / "plasma.dat") != file_inode(second.path() / "old.gpl") ||
        file_inode(first.path()) != file_inode(second.path()))
        GTEST_SKIP() << "these file systems number their files differently";
    const std::string data = (first.path() / "plasma.dat").string();
    // The report sent into the other file system's file of the same number is no report sent
    // into the data file.
    const outcome report = run_program("/bin/sh", first.path(),
                                       {"-c", "exec \"$0\" \"$1\" >\"$2\"", YUXPLASM_INSPECT_BIN,
                                        data, (second.path() / "old.gpl").string()});
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_EQ(text_of(second.path() / "old.gpl").rfind(data + ": 108608 bytes\n", 0), 0u);
    const std::vector<std::vector<std::string>> cases = {
        {"--gpl", (second.path() / "old.gpl").string(), data},
        {"--gpl", (first.path() / "out.gpl").string(), "--png",
         (second.path() / "out.gpl").string(), data},
    };
    for (const auto& args : cases) {
        const outcome r = run_inspector(first.path(), args);
        EXPECT_EQ(r.status, 0) << args[1] << ": " << r.err;
        EXPECT_EQ(text_of(args[1]).rfind("GIMP Palette\n", 0), 0u) << args[1];
    }
    EXPECT_EQ(names_in(second.path()), (std::set<std::string>{"old.gpl", "out.gpl"}));
}

// A tmpfs keeps any 64-bit second as a file's time. The report stays sound for each: a date
// in the years 0000 to 9999, and a likely time of generation never after the file's;
// outside them, a plain statement. A sanitizer build also stops at any overflow on the way.
TEST(inspect_io_test, report_is_sound_for_any_file_time) {
    small_file_system times("1m");
    if (!times.failure().empty())
        GTEST_SKIP() << "cannot mount a tmpfs here (it needs root): " << times.failure();
    const fs::path file = times.path() / "plasma.dat";
    write_bytes(file, valid_bytes());
    const auto out_of_range = [](const std::string& seconds) {
        return "likely generated: not told, for the file's time (" + seconds +
               " seconds from 1970) is out of the range this report prints, the years 0000 to "
               "9999\n";
    };
    const struct {
        std::int64_t time;
        std::string line;               // a line or part of one the report must hold
        const char* latest_generation;  // the latest date "likely generated at" may give
        bool dated;                     // whether the report must give that date
    } cases[] = {
        {std::numeric_limits<std::int64_t>::max(), out_of_range("9223372036854775807"), nullptr,
         false},
        {std::numeric_limits<std::int64_t>::min(), out_of_range("-9223372036854775808"), nullptr,
         false},
        {253402300800, out_of_range("253402300800"), nullptr, false},
        {1000, "at or before the file's time 1970-01-01T00:16:40Z)\n", "1970-01-01T00:16:40Z",
         true},
        // The seed's latest second lies before the year 0000 unless it is this very one.
        {-62167219200, "at or before the file's time 0000-01-01T00:00:00Z)\n",
         "0000-01-01T00:00:00Z", false},
    };
    for (const auto& c : cases) {
        const timespec both[2] = {{static_cast<std::time_t>(c.time), 0},
                                  {static_cast<std::time_t>(c.time), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), both, 0), 0) << std::strerror(errno);
        const outcome r = run_inspector(times.path(), {"plasma.dat"});
        EXPECT_EQ(r.status, 0) << c.time << ": " << r.err;
        EXPECT_TRUE(contains(r.out, c.line)) << c.time << ":\n" << r.out;
        const std::string at = "likely generated at ";
        const std::size_t start = r.out.find(at);
        if (c.dated) {
            EXPECT_NE(start, std::string::npos) << c.time << ":\n" << r.out;
        }
        if (c.latest_generation && start != std::string::npos) {
            EXPECT_LE(r.out.substr(start + at.size(), 20), c.latest_generation) << r.out;
        }
    }
}
