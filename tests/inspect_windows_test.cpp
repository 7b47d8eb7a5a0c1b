// yuxplasm-inspect in the ways of Windows: the NUL device, files another program holds open,
// a read-only target, a hidden or system one, exports in binary mode, the locks of runs and
// inspections, names outside the code page, and a console that cmd.exe sends into the data
// file or into NUL.
#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "datafile/layout.h"
#include "inspector.h"
#include "platform/windows/wide_path.h"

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
            EXPECT_EQ(r.err,
                      "yuxplasm-inspect: held.out: cannot be written: in use by another program\n")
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

// A file that another program holds open without sharing it is said to be in use, as the
// data file and as an export's target; the target stays as it was.
TEST(inspect_windows_test, files_held_open_by_another_program_are_said_to_be_in_use) {
    temp_folder dir;
    write_bytes(dir.path() / "plasma.dat", valid_bytes());
    write_bytes(dir.path() / "held.dat", valid_bytes());
    write_text(dir.path() / "held.out", "previous\n");
    const held_file data(dir.path() / "held.dat"), target(dir.path() / "held.out");
    ASSERT_TRUE(data.held() && target.held());
    const struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"held.dat"}, "yuxplasm-inspect: held.dat: in use by another program\n"},
        {{"--gpl", "held.out", "plasma.dat"},
         "yuxplasm-inspect: held.out: cannot be written: in use by another program\n"},
    };
    for (const auto& c : cases) {
        const outcome r = run_inspector(dir.path(), c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
    }
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"plasma.dat", "held.dat", "held.out"}));
}

namespace {

// A lock on a whole file, as the programs take one, held by the test until release() or
// the object's end.
class file_lock {
   public:
    file_lock(const fs::path& path, bool exclusive)
        : handle_(CreateFileW(path.wstring().c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {
        OVERLAPPED whole{};
        locked_ = handle_ != INVALID_HANDLE_VALUE &&
                  LockFileEx(handle_, exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, MAXDWORD,
                             MAXDWORD, &whole);
    }
    ~file_lock() { release(); }
    file_lock(const file_lock&) = delete;
    file_lock& operator=(const file_lock&) = delete;
    bool locked() const { return locked_; }
    void release() {
        if (handle_ == INVALID_HANDLE_VALUE) return;
        OVERLAPPED whole{};
        if (locked_) UnlockFileEx(handle_, 0, MAXDWORD, MAXDWORD, &whole);
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

   private:
    HANDLE handle_;
    bool locked_ = false;
};

}  // namespace

// An inspection shares the file with other readers: beside an inspection's shared lock,
// held by the test, another reads at once. A run needs the file alone: it waits until that
// lock goes, three seconds later, and then writes its whole file.
TEST(inspect_windows_test, inspections_share_the_file_and_a_run_waits_for_them) {
    temp_folder dir;
    const fs::path data = dir.path() / datafile::name;
    write_bytes(data, valid_bytes());
    {
        // The other reader keeps its lock for 20 seconds unless the inspection ends first: one
        // that waited for it would end only after the lock went, however loaded the machine.
        file_lock reading(data, false);
        ASSERT_TRUE(reading.locked());
        std::mutex m;
        std::condition_variable inspected;
        bool done = false, waited_out = false;
        std::thread holder([&] {
            std::unique_lock<std::mutex> lock(m);
            waited_out = !inspected.wait_for(lock, std::chrono::seconds(20), [&] { return done; });
            reading.release();
        });
        const outcome r = run_inspector(dir.path(), {});
        {
            const std::lock_guard<std::mutex> lock(m);
            done = true;
        }
        inspected.notify_one();
        holder.join();
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_FALSE(waited_out) << "the inspection waited for another reader";
    }
    file_lock reading(data, false);
    ASSERT_TRUE(reading.locked());
    std::thread release([&reading] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        reading.release();
    });
    const outcome run = run_program(YUXPLASM_BIN, dir.path());
    release.join();
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_GE(run.ended - run.started, 2) << "the run did not wait for the reader's lock";
    EXPECT_EQ(file_bytes(data).size(), datafile::file_size);
}

// A file replaced by an export hands on the attributes its user gave it: hidden stays
// hidden, system stays system, and the archive mark stays.
TEST(inspect_windows_test, replaced_file_keeps_its_hidden_and_system_attributes) {
    temp_folder dir;
    write_bytes(dir.path() / "plasma.dat", valid_bytes());
    const fs::path target = dir.path() / "hidden.gpl";
    for (const DWORD given : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_SYSTEM},
                              DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}}) {
        SetFileAttributesW(target.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
        write_text(target, "previous\n");
        ASSERT_TRUE(SetFileAttributesW(target.wstring().c_str(), given | FILE_ATTRIBUTE_ARCHIVE));
        const outcome r = run_inspector(dir.path(), {"--gpl", "hidden.gpl", "plasma.dat"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(text_of(target).rfind("GIMP Palette\n", 0), 0u);
        const DWORD attributes = GetFileAttributesW(target.wstring().c_str());
        EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), given)
            << std::hex << attributes;
    }
    SetFileAttributesW(target.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Names outside the ANSI code page, in every argument: a Cyrillic and a Japanese data file
// are inspected and exported to names of their own, in a Cyrillic folder too; the report and
// the errors give the names in UTF-8. The generator runs in a folder of such a name.
TEST(inspect_windows_test, names_outside_the_code_page_are_inspected_and_exported_to) {
    temp_folder dir;
    const std::string plasma = "\xD0\xBF\xD0\xBB\xD0\xB0\xD0\xB7\xD0\xBC\xD0\xB0";  // плазма
    const std::string purazuma = "\xE3\x83\x97\xE3\x83\xA9\xE3\x82\xBA\xE3\x83\x9E";  // プラズマ
    const std::string folder = "\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0";            // папка
    fs::create_directory(dir.path() / fs::u8path(folder));
    const struct {
        std::string data, option, out;
    } cases[] = {
        {plasma + ".dat", "--gpl", plasma + ".gpl"},
        {purazuma + ".dat", "--js", purazuma + ".mjs"},
        {folder + "\\" + plasma + ".dat", "--c-header", folder + "\\" + purazuma + ".h"},
        {folder + "\\" + purazuma + ".dat", "--png", folder + "\\" + plasma + ".png"},
    };
    for (const auto& c : cases) {
        write_bytes(dir.path() / fs::u8path(c.data), valid_bytes());
        const outcome r = run_inspector(dir.path(), {c.option, c.out, c.data});
        EXPECT_EQ(r.status, 0) << c.data << ": " << r.err;
        EXPECT_EQ(r.err, "") << c.data;
        EXPECT_EQ(r.out.rfind(c.data + ": 108608 bytes\n", 0), 0u) << r.out;
        EXPECT_TRUE(contains(r.out, "\nvalid data file\n")) << r.out;
        EXPECT_GT(file_bytes(dir.path() / fs::u8path(c.out)).size(), 0u) << c.out;
    }
    EXPECT_EQ(names_in(dir.path()),
              (std::set<std::string>{plasma + ".dat", plasma + ".gpl", purazuma + ".dat",
                                     purazuma + ".mjs", folder}));
    EXPECT_EQ(names_in(dir.path() / fs::u8path(folder)),
              (std::set<std::string>{plasma + ".dat", purazuma + ".h", purazuma + ".dat",
                                     plasma + ".png"}));

    const std::string missing = "\xD0\xBD\xD0\xB5\xD1\x82.dat";  // нет.dat
    const outcome absent = run_inspector(dir.path(), {missing});
    EXPECT_EQ(absent.status, 2);
    EXPECT_EQ(absent.err, "yuxplasm-inspect: " + missing +
                              ": No such file or directory (run yuxplasm to make one, or name "
                              "another file)\n");

    const fs::path run_dir = dir.path() / fs::u8path(folder);
    const outcome run = run_program(YUXPLASM_BIN, run_dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(file_bytes(run_dir / datafile::name).size(), datafile::file_size);
    const outcome inspected = run_inspector(run_dir, {});
    EXPECT_EQ(inspected.status, 0) << inspected.err;
}

// The console goes to the data file by cmd.exe's ">", ">>" or "2>>", with SOURCE_DATE_EPOCH
// unset or malformed: the run writes nothing into it and ends with 255; what ">" emptied
// stays empty, and ">>" leaves the file as it was. The refusal goes to whichever stream is not
// the file, and nowhere when both are.
TEST(inspect_windows_test, generator_console_into_its_data_file_is_refused) {
    const char* const shell = std::getenv("COMSPEC");
    if (!shell) GTEST_SKIP() << "COMSPEC names no cmd.exe here";
    temp_folder dir;
    const std::string generator = fs::absolute(YUXPLASM_BIN).make_preferred().string();
    const struct {
        const char* redirect;
        bool emptied;
        bool refusal_on_output;
        bool refusal_on_error;
    } cases[] = {
        {"> YUXSPLASM.DAT", true, false, true},
        {">> YUXSPLASM.DAT", false, false, true},
        {"2>> YUXSPLASM.DAT", false, true, false},
        {">> YUXSPLASM.DAT 2>&1", false, false, false},
    };
    for (const char* epoch : {"", "x"}) {
        // Inherited by cmd.exe and the generator; "" unsets it.
        SetEnvironmentVariableA("SOURCE_DATE_EPOCH", *epoch ? epoch : nullptr);
        for (const auto& c : cases) {
            const std::string what = std::string(c.redirect) + ", SOURCE_DATE_EPOCH=" + epoch;
            write_text(dir.path() / datafile::name, "previous\n");
            const outcome r = run_program(shell, dir.path(), {"/c", generator + " " + c.redirect});
            EXPECT_EQ(r.status, 255) << what << ": " << r.err;
            EXPECT_EQ(text_of(dir.path() / datafile::name), c.emptied ? "" : "previous\n") << what;
            EXPECT_EQ(contains(r.out, "the console goes into YUXSPLASM.DAT"), c.refusal_on_output)
                << what << ": " << r.out;
            EXPECT_EQ(contains(r.err, "the console goes into YUXSPLASM.DAT"), c.refusal_on_error)
                << what << ": " << r.err;
        }
    }
    SetEnvironmentVariableA("SOURCE_DATE_EPOCH", nullptr);
}

// The report sent into the file inspected, by cmd.exe's ">" or ">>" and any name of it, is
// refused with 2 before anything is read or written. NUL keeps nothing: with the report sent
// there, it is inspected as the empty file it reads as.
TEST(inspect_windows_test, report_into_the_file_inspected_is_refused_but_not_into_nul) {
    const char* const shell = std::getenv("COMSPEC");
    if (!shell) GTEST_SKIP() << "COMSPEC names no cmd.exe here";
    temp_folder dir;
    const std::string inspector = fs::absolute(YUXPLASM_INSPECT_BIN).make_preferred().string();
    const struct {
        const char* args;
        int status;
        bool emptied;  // whether cmd.exe's ">" emptied plasma.dat first
    } cases[] = {
        {"plasma.dat >>plasma.dat", 2, false},
        {"plasma.dat >>.\\PLASMA.DAT", 2, false},
        {"plasma.dat >plasma.dat", 2, true},
        {"NUL >NUL", 1, false},
        {"nul >>NUL", 1, false},
    };
    for (const auto& c : cases) {
        write_bytes(dir.path() / "plasma.dat", valid_bytes());
        const outcome r = run_program(shell, dir.path(), {"/c", inspector + " " + c.args});
        EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
        EXPECT_EQ(r.err.find("is where standard output goes") != std::string::npos, c.status == 2)
            << c.args << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_TRUE(file_bytes(dir.path() / "plasma.dat") ==
                    (c.emptied ? std::vector<unsigned char>() : valid_bytes()))
            << c.args;
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"plasma.dat"}) << c.args;
    }
}

namespace {

// The size of a file other than those before in dir: the temporary file an export fills; 0
// while there is none.
std::uintmax_t size_beside(const fs::path& dir, const std::set<std::string>& before) {
    for (const std::string& name : names_in(dir)) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (before.count(name) == 0 &&
            GetFileAttributesExW((dir / fs::u8path(name)).wstring().c_str(), GetFileExInfoStandard,
                                 &data))
            return (std::uintmax_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    }
    return 0;
}

// Stops a thread where it is: SuspendThread only asks, GetThreadContext waits until it is
// done.
bool hold_still(HANDLE thread) {
    if (SuspendThread(thread) == static_cast<DWORD>(-1)) return false;
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    if (GetThreadContext(thread, &context)) return true;
    ResumeThread(thread);
    return false;
}

}  // namespace

// An export ended abruptly while it writes, as TerminateProcess ends a program (Task
// Manager's "End task"), leaves no temporary file behind: marked to go when it is closed,
// the system removes it. The inspector is held still once its temporary file holds bytes,
// and ended only if the file is still shorter than the whole export: then it has not yet
// made the file lasting, and nothing may be left. Ended on a mere sight of bytes, as this
// test once was, it could be ended after the file was made lasting and before it was renamed,
// or after the rename, which left the file or replaced the old one: the test failed once in
// sixty runs on a loaded machine.
TEST(inspect_windows_test, export_ended_abruptly_leaves_no_temporary_file) {
    temp_folder dir;
    const fs::path d = dir.path();
    write_bytes(d / "plasma.dat", valid_bytes());
    const outcome whole_run = run_inspector(d, {"--c-header", "whole.h", "plasma.dat"});
    ASSERT_EQ(whole_run.status, 0) << whole_run.err;
    const std::uintmax_t whole = fs::file_size(d / "whole.h");
    fs::remove(d / "whole.h");
    write_text(d / "old.h", "previous\n");
    const std::set<std::string> before = {"plasma.dat", "old.h"};
    std::wstring command =
        L"\"" + fs::absolute(YUXPLASM_INSPECT_BIN).wstring() + L"\" --c-header old.h plasma.dat";
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE null = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherited, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(null, INVALID_HANDLE_VALUE);
    int ended_mid_write = 0;
    for (int attempt = 0; attempt < 30 && ended_mid_write < 3; ++attempt) {
        STARTUPINFOW start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = null;
        start.hStdOutput = null;
        start.hStdError = null;
        PROCESS_INFORMATION process{};
        std::wstring line = command;
        ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                   d.wstring().c_str(), &start, &process));
        bool ended = false;
        while (!ended && WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
            if (size_beside(d, before) == 0) continue;
            if (!hold_still(process.hThread)) continue;
            const std::uintmax_t size = size_beside(d, before);
            if (size > 0 && size < whole)
                ended = TerminateProcess(process.hProcess, 1) != 0;
            else
                ResumeThread(process.hThread);
        }
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        if (!ended) {
            write_text(d / "old.h", "previous\n");
            continue;
        }
        ++ended_mid_write;
        EXPECT_EQ(names_in(d), before) << "attempt " << attempt;
        EXPECT_EQ(text_of(d / "old.h"), "previous\n") << "attempt " << attempt;
    }
    CloseHandle(null);
    EXPECT_GT(ended_mid_write, 0) << "no export was ended while it wrote in 30 attempts";
}

namespace {

// The generator's SOURCE_DATE_EPOCH values that Windows' code pages would turn into ASCII
// digits and minus signs, or into question marks: each must be refused, and shown as given.
// clang-format off
const wchar_t* const foreign_epochs[] = {
    L"\xFF11\xFF12\xFF13",                    // fullwidth 123
    L"\x2212\x0031",                           // -1 with U+2212 MINUS SIGN
    L"\xFF0D\xFF11",                           // fullwidth -1
    L"\xFF11\xFF17\xFF10\xFF10\xFF10\xFF10\xFF10\xFF10\xFF10\xFF10",  // fullwidth 1700000000
    L"\x0661\x0662\x0663",                    // Arabic-Indic 123
    L"\xD83D\xDE00",                           // an emoji, outside the Basic Multilingual Plane
    L"\xD835\xDFCF\xD835\xDFD0\xD835\xDFD1",  // mathematical bold 123
};
// clang-format on

// SOURCE_DATE_EPOCH set, in wide characters, for the programs the test starts, and unset
// when the object goes.
class epoch_setting {
   public:
    explicit epoch_setting(const wchar_t* value) {
        SetEnvironmentVariableW(L"SOURCE_DATE_EPOCH", value);
    }
    ~epoch_setting() { SetEnvironmentVariableW(L"SOURCE_DATE_EPOCH", nullptr); }
    epoch_setting(const epoch_setting&) = delete;
    epoch_setting& operator=(const epoch_setting&) = delete;
};

// The start of the generator's refusal of a SOURCE_DATE_EPOCH value, in UTF-8.
std::string epoch_refusal_start(const std::wstring& value) {
    return "yuxplasm: SOURCE_DATE_EPOCH=\"" + platform::utf8(value) + "\" is not a whole number";
}

}  // namespace

// Digits and minus signs of other scripts are no ASCII digits, whatever the code page makes
// of them: the run is refused with 255 before the data file is made, and standard error,
// sent to a pipe, shows the value as given, in UTF-8.
TEST(inspect_windows_test, generator_refuses_foreign_digits_in_source_date_epoch) {
    temp_folder dir;
    for (const wchar_t* value : foreign_epochs) {
        const std::string what = platform::utf8(value);
        const epoch_setting setting(value);
        const outcome r = run_program(YUXPLASM_BIN, dir.path());
        EXPECT_EQ(r.status, 255) << what;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_EQ(r.err.rfind(epoch_refusal_start(value), 0), 0u) << what << ": " << r.err;
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{}) << what;
    }
}

// A data file reached through a path longer than the old limit of 260 characters, given
// whole on the command line, is inspected: no argument is cut short.
TEST(inspect_windows_test, data_file_through_a_path_past_260_characters_is_inspected) {
    temp_folder dir;
    write_bytes(dir.path() / "plasma.dat", valid_bytes());
    const std::wstring base = L"\\\\?\\" + fs::absolute(dir.path()).make_preferred().wstring();
    const std::size_t wanted = 287, plain = base.size() - 4;  // without the \\?\ prefix
    ASSERT_LT(plain + 20, wanted) << "the temporary folder's path is already too long";
    // Folders of up to 100 characters, then the file's own name, to 287 in all.
    std::wstring folder = base;
    std::size_t length = plain;
    while (wanted - length > 1 + 100 + 11) {
        folder += L"\\" + std::wstring(100, L'f');
        length += 101;
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
    }
    const std::size_t name_length = wanted - length - 1;
    const std::wstring file = folder + L"\\" + std::wstring(name_length - 4, L'p') + L".dat";
    ASSERT_TRUE(MoveFileW((base + L"\\plasma.dat").c_str(), file.c_str())) << GetLastError();
    const std::string path = platform::utf8(file.substr(4));
    ASSERT_EQ(path.size(), wanted);
    const outcome r = run_inspector(dir.path(), {path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind(path + ": 108608 bytes\n", 0), 0u) << r.out;
    EXPECT_TRUE(contains(r.out, "\nvalid data file\n")) << r.out;
    // The folders go the way they came, as std::filesystem cannot reach them.
    DeleteFileW(file.c_str());
    for (; folder.size() > base.size(); folder.resize(folder.rfind(L'\\')))
        RemoveDirectoryW(folder.c_str());
}
