// yuxplasm-inspect in the ways of Windows: the NUL device, a target another program holds
// open, a read-only target, exports in binary mode, and the lock that makes it wait for a
// run still writing the file.
#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "inspector.h"

namespace fs = std::filesystem;

namespace {

const char* const every_export[] = {"--png", "--gpl", "--c-header", "--asm", "--js"};

// A file opened by the test as another program would: for reading, sharing nothing, so that
// no one else may write, rename or delete it while it is open.
class held_file {
   public:
    explicit held_file(const fs::path& path)
        : handle_(CreateFileW(path.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~held_file() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    held_file(const held_file&) = delete;
    held_file& operator=(const held_file&) = delete;
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

   private:
    HANDLE handle_;
};

}  // namespace

// NUL is the null device by any case, in any folder: it is written directly, as a device.
TEST(inspect_windows_test, exports_to_nul_are_written_to_the_device) {
    temp_folder dir;
    write_bytes(dir.path() / "plasma.dat", valid_bytes());
    for (const char* option : every_export)
        for (const char* target : {"NUL", "nul", ".\\NUL"}) {
            const std::string what = std::string(option) + " " + target;
            const outcome r = run_inspector(dir.path(), {option, target, "plasma.dat"});
            EXPECT_EQ(r.status, 0) << what << ": " << r.err;
            EXPECT_EQ(r.err, "") << what;
        }
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"plasma.dat"});
}

// Replacing a file that another program holds open fails; the old file stays as it was and
// the temporary file is gone.
TEST(inspect_windows_test, export_over_a_file_held_open_is_refused_and_leaves_nothing) {
    temp_folder dir;
    write_bytes(dir.path() / "plasma.dat", valid_bytes());
    write_text(dir.path() / "held.out", "previous\n");
    {
        const held_file held(dir.path() / "held.out");
        ASSERT_TRUE(held.held());
        for (const char* option : every_export) {
            const outcome r = run_inspector(dir.path(), {option, "held.out", "plasma.dat"});
            EXPECT_EQ(r.status, 2) << option;
            EXPECT_EQ(r.err, "yuxplasm-inspect: held.out: cannot be written: Permission denied\n")
                << option;
            EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"plasma.dat", "held.out"}))
                << option;
        }
    }
    EXPECT_EQ(text_of(dir.path() / "held.out"), "previous\n");
}

TEST(inspect_windows_test, export_over_a_read_only_file_is_refused) {
    temp_folder dir;
    write_bytes(dir.path() / "plasma.dat", valid_bytes());
    write_text(dir.path() / "kept.gpl", "previous\n");
    fs::permissions(dir.path() / "kept.gpl", fs::perms::owner_read);  // the read-only attribute
    const outcome r = run_inspector(dir.path(), {"--gpl", "kept.gpl", "plasma.dat"});
    fs::permissions(dir.path() / "kept.gpl", fs::perms::owner_all);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "yuxplasm-inspect: kept.gpl: cannot be written: Permission denied\n");
    EXPECT_EQ(text_of(dir.path() / "kept.gpl"), "previous\n");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"plasma.dat", "kept.gpl"}));
}

// The console is in text mode (its lines end in CR LF, as the runner checks), the exports in
// binary mode: their lines end in a line feed alone, as on every platform.
TEST(inspect_windows_test, text_exports_are_written_in_binary_mode) {
    temp_folder dir;
    write_bytes(dir.path() / "plasma.dat", valid_bytes());
    const outcome r = run_inspector(dir.path(), {"--gpl", "out.gpl", "--c-header", "out.h", "--asm",
                                                 "out.inc", "--js", "out.mjs", "plasma.dat"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* name : {"out.gpl", "out.h", "out.inc", "out.mjs"}) {
        const std::string text = text_of(dir.path() / name);
        EXPECT_NE(text.find('\n'), std::string::npos) << name;
        EXPECT_EQ(text.find('\r'), std::string::npos) << name << " holds a carriage return";
    }
}

// An export to the inspector's own standard output or error, when the shell sent it to a file,
// goes through it: after the report, appending where the shell appends, in binary mode while
// the report keeps its CR LF. cmd.exe does the redirecting, as a user's would.
TEST(inspect_windows_test, exports_to_the_inspectors_own_output_go_through_it) {
    const char* const shell = std::getenv("COMSPEC");
    if (!shell) GTEST_SKIP() << "COMSPEC names no cmd.exe here";
    temp_folder dir;
    write_bytes(dir.path() / "plasma.dat", valid_bytes());
    ASSERT_EQ(run_inspector(dir.path(), {"--gpl", "palette.gpl", "plasma.dat"}).status, 0);
    const std::string palette = text_of(dir.path() / "palette.gpl");
    const std::string report = run_inspector(dir.path(), {"plasma.dat"}).out;
    const std::string inspector = fs::absolute(YUXPLASM_INSPECT_BIN).make_preferred().string();
    const struct {
        const char* redirect;
        bool appends;    // the shell opened log to append, after what it held
        bool to_output;  // standard output went to log, so the report is there too
    } cases[] = {{">>log", true, true}, {">log", false, true}, {"2>>log", true, false}};
    for (const auto& c : cases) {
        write_text(dir.path() / "log", "previous\n");
        const outcome r = run_program(shell, dir.path(),
                                      {"/c", inspector + " --gpl log plasma.dat " + c.redirect});
        EXPECT_EQ(r.status, 0) << c.redirect << ": " << r.err;
        std::string with_crlf;
        for (const char k : report)
            with_crlf += k == '\n' ? std::string("\r\n") : std::string(1, k);
        const std::string expected =
            std::string(c.appends ? "previous\n" : "") + (c.to_output ? with_crlf : "") + palette;
        EXPECT_EQ(text_of(dir.path() / "log"), expected) << c.redirect;
        EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"plasma.dat", "palette.gpl", "log"}))
            << c.redirect;
    }
}

// Every name a file may have can be exported to: at the longest, 255 characters, the
// temporary file takes a shorter name of its own.
TEST(inspect_windows_test, exports_to_names_of_every_legal_length) {
    temp_folder dir;
    write_bytes(dir.path() / "plasma.dat", valid_bytes());
    for (const std::size_t length : {247, 248, 254, 255}) {
        const std::string name(length, 'n');
        const outcome r = run_inspector(dir.path(), {"--png", name, "plasma.dat"});
        EXPECT_EQ(r.status, 0) << length << ": " << r.err;
        EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"plasma.dat", name})) << length;
        fs::remove(dir.path() / name);
    }
}

// A run holds an exclusive lock on the file while it writes; the inspector's shared lock
// waits for it, and it reports on the finished file. Here the test is the run: it locks the
// empty file, and writes and unlocks it three seconds later.
TEST(inspect_windows_test, inspection_waits_for_a_run_that_holds_the_lock) {
    temp_folder dir;
    const fs::path file = dir.path() / "plasma.dat";
    const HANDLE run =
        CreateFileW(file.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(run, INVALID_HANDLE_VALUE);
    OVERLAPPED whole_file{};
    ASSERT_TRUE(LockFileEx(run, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole_file));
    std::thread writer([run] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        DWORD written = 0;
        WriteFile(run, valid_bytes().data(), static_cast<DWORD>(valid_bytes().size()), &written,
                  nullptr);
        OVERLAPPED whole{};
        UnlockFileEx(run, 0, MAXDWORD, MAXDWORD, &whole);
        CloseHandle(run);
    });
    const outcome r = run_inspector(dir.path(), {"plasma.dat"});
    writer.join();
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "plasma.dat: 108608 bytes\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "\nvalid data file\n")) << r.out;
    EXPECT_GE(r.ended - r.started, 2) << "the inspection did not wait for the lock";
}
