// Running a built program for the end-to-end tests, on Windows: CreateProcessW with its
// standard output and standard error on pipes, each read by a thread of its own.
#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

#include "platform/windows/wide_path.h"
#include "process.h"

namespace fs = std::filesystem;

namespace {

// A program that has not ended after this long is taken to hang: it is killed and the test
// fails.
constexpr DWORD time_limit_ms = 50000;

// The line that names a start Wine failed, before the program it names.
constexpr const char* wine_start_failure =
    "Wine could not start the program (CreateProcessW: ERROR_INTERNAL_ERROR):";

std::runtime_error system_error(const std::string& what) {
    return std::runtime_error(what + " failed with Windows error " +
                              std::to_string(GetLastError()));
}

// A handle, closed when the object goes.
class unique_handle {
   public:
    explicit unique_handle(HANDLE handle = nullptr) : handle_(handle) {}
    ~unique_handle() { reset(); }
    unique_handle(const unique_handle&) = delete;
    unique_handle& operator=(const unique_handle&) = delete;
    HANDLE get() const { return handle_; }
    void reset(HANDLE handle = nullptr) {
        if (handle_ && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = handle;
    }

   private:
    HANDLE handle_;
};

// One argument as the C library of the started program splits its command line: in quotes,
// with a quote and the backslashes before it escaped.
std::wstring quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        text.push_back(c);
        backslashes = 0;
    }
    text.append(2 * backslashes, L'\\');  // before the closing quote
    return text + L"\"";
}

// A pipe whose reading end stays with the test and whose writing end the program inherits.
void make_pipe(unique_handle& read_end, unique_handle& write_end) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE ends[2];
    if (!CreatePipe(&ends[0], &ends[1], &inherited, 0)) throw system_error("CreatePipe");
    read_end.reset(ends[0]);
    write_end.reset(ends[1]);
    SetHandleInformation(ends[0], HANDLE_FLAG_INHERIT, 0);
}

std::string read_all(HANDLE pipe) {
    std::string text;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buf, sizeof buf, &got, nullptr) && got > 0) text.append(buf, got);
    return text;
}

// A console text as a program reading it in text mode sees it: each CR LF becomes LF. A line
// feed without its carriage return fails the test that ran the program.
std::string from_text_mode(const std::string& console, const std::string& program) {
    std::string text;
    for (std::size_t k = 0; k < console.size(); ++k) {
        if (console[k] == '\r' && k + 1 < console.size() && console[k + 1] == '\n') continue;
        if (console[k] == '\n' && (k == 0 || console[k - 1] != '\r'))
            ADD_FAILURE() << program << " printed a line feed without a carriage return at byte "
                          << k << " of:\n"
                          << console;
        text.push_back(console[k]);
    }
    return text;
}

}  // namespace

outcome run_program(const std::string& program, const fs::path& dir,
                    const std::vector<std::string>& args) {
    // The full name: one that starts with a slash is completed with the test's own drive.
    wchar_t full[MAX_PATH];
    if (GetFullPathNameW(platform::wide(program).c_str(), MAX_PATH, full, nullptr) == 0)
        throw system_error("GetFullPathNameW of " + program);
    std::wstring command = quoted(full);
    for (const std::string& a : args) command += L" " + quoted(platform::wide(a));

    unique_handle out_reader, out_child, err_reader, err_child;
    make_pipe(out_reader, out_child);
    make_pipe(err_reader, err_child);
    unique_handle no_input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
    SetHandleInformation(no_input.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = no_input.get();
    startup.hStdOutput = out_child.get();
    startup.hStdError = err_child.get();
    PROCESS_INFORMATION started{};
    outcome result;
    result.started = std::time(nullptr);
    // Wine's CreateProcessW now and then fails with ERROR_INTERNAL_ERROR on a loaded
    // machine; the same call then starts the program. It is tried once more, and said so in
    // the test's output, where tools/windows-check finds it.
    const auto start = [&] {
        return CreateProcessW(full, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                              nullptr, dir.wstring().c_str(), &startup, &started);
    };
    BOOL created = start();
    if (!created && GetLastError() == ERROR_INTERNAL_ERROR) {
        std::fprintf(stderr, "%s %s; started it again\n", wine_start_failure, program.c_str());
        created = start();
    }
    if (!created) throw system_error("CreateProcessW of " + program);
    unique_handle process(started.hProcess), thread(started.hThread);
    // The program holds the writing ends now; once it ends, the reads reach their end.
    out_child.reset();
    err_child.reset();
    no_input.reset();

    std::string out, err;
    std::thread out_thread([&out, &out_reader] { out = read_all(out_reader.get()); });
    std::thread err_thread([&err, &err_reader] { err = read_all(err_reader.get()); });
    const bool ended = WaitForSingleObject(process.get(), time_limit_ms) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(process.get(), 1);
    out_thread.join();
    err_thread.join();
    result.ended = std::time(nullptr);
    if (!ended) throw std::runtime_error(program + " ran for 50 s and was killed");

    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    result.status = static_cast<int>(code);
    result.out = from_text_mode(out, program);
    result.err = from_text_mode(err, program);
    return result;
}

// Windows has no root who passes every permission check: programs run as they are.
bool drop_root(std::string&, std::vector<std::string>&) { return true; }

void give_to_unprivileged_user(const fs::path&) {}
