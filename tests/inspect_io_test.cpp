// yuxplasm-inspect's input and output under faults: a file being written, files that cannot
// be sized, a console that cannot be written, exports that cannot be written or not whole,
// and `--`.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "datafile/layout.h"
#include "held_run.h"
#include "inspector.h"
#include "tables/random.h"

namespace fs = std::filesystem;

namespace {

const std::vector<unsigned char>& valid_bytes() { return generator_output().bytes; }

// Runs the inspector with its standard output redirected by the shell, as in ">/dev/full".
outcome run_inspector_redirected(const fs::path& dir, const std::string& redirect,
                                 const std::vector<std::string>& args) {
    std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" " + redirect, YUXPLASM_INSPECT_BIN};
    shell.insert(shell.end(), args.begin(), args.end());
    return run_program("/bin/sh", dir, shell);
}

// Reads a FIFO to its end on a thread of its own, while a program writes it. The test holds
// the FIFO open for writing too, so that the reader never waits for a writer that does not
// come; the FIFO ends when the test lets go of it.
class fifo_reader {
   public:
    explicit fifo_reader(const fs::path& path) : keeper_(open(path.c_str(), O_RDWR)) {
        reader_ = std::thread([this, path] {
            const int fd = open(path.c_str(), O_RDONLY);
            char buf[4096];
            for (ssize_t n; fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0;)
                bytes_.insert(bytes_.end(), buf, buf + n);
            if (fd >= 0) close(fd);
        });
    }
    // Everything written to the FIFO, once the program is done with it.
    std::vector<unsigned char> finish() {
        if (keeper_ >= 0) close(keeper_);
        keeper_ = -1;
        reader_.join();
        return bytes_;
    }
    ~fifo_reader() {
        if (reader_.joinable()) finish();
    }

   private:
    int keeper_;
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

}  // namespace

// A run is held 0.15 s after each write; the inspection starts once the run has begun
// writing, waits for it, and reports on the finished file.
TEST(inspect_io_test, inspection_during_a_run_reports_on_the_finished_file) {
    const std::string strace = find_strace();
    if (strace.empty()) GTEST_SKIP() << "strace is not installed; it holds a run mid-write";
    temp_folder dir;
    auto held = start_held_run(strace, YUXPLASM_BIN, dir.path(), 150000);
    const bool writing = wait_for_size(dir.path() / datafile::name, 0);
    std::error_code ignored;
    const std::uintmax_t size_when_inspected = fs::file_size(dir.path() / datafile::name, ignored);
    const outcome r = run_inspector(dir.path(), {});
    const outcome run = held.get();
    if (!writing && run.err.rfind("strace: ", 0) == 0)
        GTEST_SKIP() << "strace cannot hold a run here: " << run.err;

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
        fifo_writer feed(exact, valid_bytes());
        const outcome r = run_inspector(dir.path(), {"exact.fifo"});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.out.rfind("exact.fifo: 108608 bytes\n", 0), 0u) << r.out;
        EXPECT_TRUE(contains(r.out, "\nvalid data file\n")) << r.out;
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
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full is not available here";
    temp_folder dir;
    write_bytes(dir.path() / datafile::name, valid_bytes());
    const struct {
        const char* redirect;
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {">/dev/full", {}, "No space left on device"},
        {">/dev/full", {"--help"}, "No space left on device"},
        {">/dev/full", {"--version"}, "No space left on device"},
        {">&-", {}, "Bad file descriptor"},
        {">&-", {"--help"}, "Bad file descriptor"},
        {">&-", {"--version"}, "Bad file descriptor"},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.redirect) + (c.args.empty() ? "" : " " + c.args[0]);
        const outcome r = run_inspector_redirected(dir.path(), c.redirect, c.args);
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_EQ(r.err, std::string("yuxplasm-inspect: write error: ") + c.reason + "\n") << what;
    }
    // The run ends at the write error: no export follows a lost report.
    const outcome r = run_inspector_redirected(dir.path(), ">&-", {"--gpl", "out.gpl"});
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(fs::exists(dir.path() / "out.gpl"));
}

TEST(inspect_io_test, double_dash_ends_the_options) {
    temp_folder dir;
    write_bytes(dir.path() / "-plasma.dat", valid_bytes());
    const struct {
        std::vector<std::string> args;
        int status;
        const char* out_start;
        const char* err_part;
    } cases[] = {
        {{"--", "-plasma.dat"}, 0, "-plasma.dat: 108608 bytes\n", ""},
        {{"--gpl", "out.gpl", "--", "-plasma.dat"}, 0, "-plasma.dat: 108608 bytes\n", ""},
        {{"-plasma.dat"}, 2, "", "unknown option -plasma.dat"},
        {{"--", "--help"}, 2, "", "yuxplasm-inspect: --help: No such file or directory"},
        {{"--", "-plasma.dat", "--", "x"}, 2, "", "only one data file at a time"},
    };
    for (const auto& c : cases) {
        const outcome r = run_inspector(dir.path(), c.args);
        const std::string what = c.args[0] + " " + c.args.back();
        EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
        EXPECT_EQ(r.out.rfind(c.out_start, 0), 0u) << what << "\n" << r.out;
        EXPECT_TRUE(contains(r.err, c.err_part)) << what << "\n" << r.err;
    }
    EXPECT_EQ(text_of(dir.path() / "out.gpl").rfind("GIMP Palette\n", 0), 0u);
}

// Two exports into one file would leave only the later one; the names may differ.
TEST(inspect_io_test, two_exports_to_the_same_file_are_a_usage_error) {
    temp_folder dir;
    const fs::path d = dir.path();
    write_bytes(d / "plasma.dat", valid_bytes());
    fs::create_directory(d / "sub");
    std::ofstream(d / "old.h") << "previous\n";
    fs::create_hard_link(d / "old.h", d / "hard.h");
    fs::create_symlink("old.h", d / "soft.h");
    fs::create_symlink("new.png", d / "dangling.png");
    const temp_folder devices;
    const std::string null = device_node(devices.path(), "null");
    const std::vector<std::vector<std::string>> cases = {
        {"--png", "a.png", "--gpl", "a.png"},
        {"--png", "a.png", "--gpl=./a.png"},
        {"--gpl", "sub/../b.gpl", "--c-header", "b.gpl"},
        {"--c-header", (d / "c.h").string(), "--gpl", "c.h"},
        {"--c-header", "old.h", "--gpl", "hard.h"},
        {"--c-header", "soft.h", "--png", "old.h"},
        {"--png", null, "--gpl", null},
        {"--png", "x.png", "--gpl", "y.gpl", "--c-header", "./x.png"},
    };
    const std::set<std::string> before = names_in(d);
    for (const auto& args : cases) {
        std::vector<std::string> with_file = args;
        with_file.push_back("plasma.dat");
        const outcome r = run_inspector(d, with_file);
        EXPECT_EQ(r.status, 2) << args[1] << " " << args.back();
        EXPECT_EQ(r.out, "") << args[1] << " " << args.back();
        EXPECT_TRUE(contains(r.err, "are the same file")) << r.err;
        EXPECT_EQ(names_in(d), before) << args[1] << " " << args.back();
    }
    EXPECT_EQ(text_of(d / "old.h"), "previous\n");

    // Different files, even through a link that points nowhere yet, are fine.
    const outcome r = run_inspector(d, {"--png", "dangling.png", "--gpl", "new.png", "plasma.dat"});
    EXPECT_EQ(r.status, 0) << r.err;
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
    const outcome r = run_inspector(d, {"--png", null, "plasma.dat"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_character_file(null));
    EXPECT_EQ(names_in(d), (std::set<std::string>{"plasma.dat", "palette.fifo", "palette.gpl"}));
}

TEST(inspect_io_test, export_over_a_read_only_file_is_refused) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes files whatever their permission bits say";
    temp_folder dir;
    write_bytes(dir.path() / "plasma.dat", valid_bytes());
    std::ofstream(dir.path() / "kept.gpl") << "previous\n";
    fs::permissions(dir.path() / "kept.gpl", fs::perms::owner_read);
    const outcome r = run_inspector(dir.path(), {"--gpl", "kept.gpl", "plasma.dat"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "yuxplasm-inspect: kept.gpl: cannot be written: Permission denied\n");
    EXPECT_EQ(text_of(dir.path() / "kept.gpl"), "previous\n");
}

// A folder that takes no new names leaves no room for a temporary file beside the target; a
// file there that its user may write is then written over in place, as a plain write would.
TEST(inspect_io_test, writable_file_in_a_folder_that_takes_no_new_names_is_written_in_place) {
    temp_folder dir;
    const fs::path closed = dir.path() / "closed";
    fs::create_directory(closed);
    write_bytes(dir.path() / "plasma.dat", valid_bytes());
    std::ofstream(closed / "out.gpl") << "previous\n";
    fs::permissions(closed / "out.gpl", fs::perms::owner_read | fs::perms::owner_write |
                                            fs::perms::group_read | fs::perms::group_write |
                                            fs::perms::others_read | fs::perms::others_write);
    std::string program = YUXPLASM_INSPECT_BIN;
    std::vector<std::string> args = {"--gpl", "closed/out.gpl", "plasma.dat"};
    if (geteuid() == 0) {
        // Root makes files in any folder: the case needs a user without that right.
        if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to drop root";
        fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
        args.insert(args.begin(),
                    {"--reuid=65534", "--regid=65534", "--clear-groups", YUXPLASM_INSPECT_BIN});
        program = "/usr/bin/setpriv";
    } else {
        fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const outcome r = run_program(program, dir.path(), args);
    fs::permissions(closed, fs::perms::owner_all);
    if (r.status == 126 || r.status == 127)
        GTEST_SKIP() << "the unprivileged user cannot start the inspector here: " << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names_in(closed), (std::set<std::string>{"out.gpl"}));
    EXPECT_EQ(text_of(closed / "out.gpl").rfind("GIMP Palette\n", 0), 0u);
}

// Every export refuses a target it cannot write with the same line: the data file itself, a
// folder, a path through a file or a missing folder, a loop of links, a full device. Nothing
// is left behind and the data file stays as it was.
TEST(inspect_io_test, every_export_refuses_a_target_it_cannot_write_with_its_reason) {
    temp_folder dir;
    const fs::path d = dir.path();
    write_bytes(d / "plasma.dat", valid_bytes());
    fs::create_directory(d / "folder");
    fs::create_symlink("loop.gpl", d / "loop.gpl");
    const temp_folder devices;
    const std::string full = device_node(devices.path(), "full");
    const std::string itself = ": is the data file itself; choose another output name\n";
    const struct {
        std::string target;
        std::string after_target;  // what the error line says after the target's name
    } targets[] = {
        {"plasma.dat", itself},
        {"./plasma.dat", itself},
        {"folder", ": cannot be written: Is a directory\n"},
        {"folder/", ": cannot be written: Is a directory\n"},
        {".", ": cannot be written: Is a directory\n"},
        {"new/", ": cannot be written: Is a directory\n"},
        {"plasma.dat/", ": cannot be written: Not a directory\n"},
        {"missing/out", ": cannot be written: No such file or directory\n"},
        {"loop.gpl", ": cannot be written: Too many levels of symbolic links\n"},
        {full, ": cannot be written: No space left on device\n"},
    };
    for (const char* option : {"--png", "--gpl", "--c-header", "--asm", "--js"})
        for (const auto& t : targets) {
            if (t.target == full && access(full.c_str(), W_OK) != 0) continue;
            const std::string what = std::string(option) + " " + t.target;
            const outcome r = run_inspector(d, {option, t.target, "plasma.dat"});
            EXPECT_EQ(r.status, 2) << what;
            EXPECT_EQ(r.err, "yuxplasm-inspect: " + t.target + t.after_target) << what;
            EXPECT_TRUE(file_bytes(d / "plasma.dat") == valid_bytes()) << what;
        }
    EXPECT_EQ(names_in(d), (std::set<std::string>{"plasma.dat", "folder", "loop.gpl"}));
    EXPECT_TRUE(fs::is_directory(d / "folder"));
    EXPECT_TRUE(fs::is_empty(d / "folder"));
}

// A file that is not a data file gives no exports at all, whichever were asked for.
TEST(inspect_io_test, nothing_is_exported_from_a_file_of_the_wrong_size) {
    temp_folder dir;
    std::vector<unsigned char> shorter = valid_bytes(), longer = valid_bytes();
    shorter.resize(1000);
    longer.push_back(0);
    write_bytes(dir.path() / "short.dat", shorter);
    write_bytes(dir.path() / "long.dat", longer);
    for (const char* file : {"short.dat", "long.dat"}) {
        const outcome r =
            run_inspector(dir.path(), {"--png", "out.png", "--gpl", "out.gpl", "--c-header",
                                       "out.h", "--asm", "out.inc", "--js", "out.mjs", file});
        EXPECT_EQ(r.status, 1) << file;
        EXPECT_EQ(r.err, std::string("yuxplasm-inspect: nothing exported: ") + file +
                             " does not hold the 108608 bytes of a data file\n");
        EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"short.dat", "long.dat"})) << file;
    }
}

namespace {

// A 64 KiB tmpfs mounted on a fresh folder, unmounted when the object goes; root only.
class small_file_system {
   public:
    small_file_system() {
        if (mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0)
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
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_EQ(r.err,
                  "yuxplasm-inspect: " + path + ": cannot be written: No space left on device\n");
        EXPECT_EQ(names_in(out), (std::set<std::string>{"old.h", "old.png"})) << c.name;
    }
    EXPECT_TRUE(text_of(out / "old.h") == "previous\n") << "old.h was replaced";
    EXPECT_TRUE(text_of(out / "old.png") == "previous\n") << "old.png was replaced";

    const outcome fits =
        run_inspector(dir.path(), {"--gpl", (out / "old.h").string(), "plasma.dat"});
    EXPECT_EQ(fits.status, 0) << fits.err;
    EXPECT_EQ(text_of(out / "old.h").rfind("GIMP Palette\n", 0), 0u);
    EXPECT_EQ(names_in(out), (std::set<std::string>{"old.h", "old.png"}));
}
