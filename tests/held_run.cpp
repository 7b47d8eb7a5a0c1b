// Holding a run in the middle of its writes with strace's write-delay injection.
#include "held_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string installed_strace() {
    const char* path = std::getenv("PATH");
    // With no PATH set, the search falls back to /usr/bin, then /bin.
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = dir + "/strace";
        // An empty entry is skipped rather than taken as the current folder; X_OK accepts only a
        // file this process may execute.
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

}  // namespace

// Asked once, of a program that cannot fail: a traced run of the program under test that
// fails is that program's failure, never taken for strace's.
std::string find_strace() {
    // A static local runs the lambda once, even when called from several threads, and every later
    // call returns the stored answer.
    static const std::string usable = [] {
        const std::string strace = installed_strace();
        if (strace.empty()) return strace;
        const temp_folder dir;
        // A trial run on /bin/true checks that strace can really attach and follow children here,
        // with its log dropped; any failure or signal makes strace count as unusable.
        const outcome r = run_program(strace, dir.path(), {"-f", "-o", "/dev/null", "/bin/true"});
        return r.status == 0 && r.signal == 0 ? strace : std::string();
    }();
    return usable;
}

std::vector<std::string> strace_options() {
    // The sanitizer options already set are kept, with the two added after them. For example,
    // ASAN_OPTIONS=abort_on_error=1 gives
    // ASAN_OPTIONS=abort_on_error=1:detect_leaks=0:verify_asan_link_order=0. When it is unset, the
    // value starts with ':'. The -E option puts the variable into the traced program's
    // environment.
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {"-f", "-E",
            std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                ":detect_leaks=0:verify_asan_link_order=0"};
}

std::future<outcome> start_held_run(const std::string& strace, const std::string& program,
                                    const fs::path& dir, long delay_us,
                                    const std::vector<std::string>& args) {
    std::vector<std::string> strace_args = strace_options();
    // trace=write limits the tracing to write. delay_exit holds each write after it returns, so
    // its bytes are already in the file while the program waits. "--" ends strace's options, so
    // that args go to the program.
    const std::vector<std::string> hold = {
        "-o",          "/dev/null", "-e",
        "trace=write", "-e",        "inject=write:delay_exit=" + std::to_string(delay_us),
        "--",          program};
    strace_args.insert(strace_args.end(), hold.begin(), hold.end());
    strace_args.insert(strace_args.end(), args.begin(), args.end());
    // The lambda holds its own copies of strace, dir and strace_args, so it does not depend on the
    // caller's arguments staying alive. std::launch::async starts the run on a thread at once, and
    // the future's get waits for its outcome.
    return std::async(std::launch::async, [=] { return run_program(strace, dir, strace_args); });
}

namespace {

// Runs program under strace with the given filter and injection options.
outcome run_traced(const std::string& strace, const std::string& program, const fs::path& dir,
                   const std::vector<std::string>& filter, const std::vector<std::string>& args) {
    std::vector<std::string> strace_args = strace_options();
    // The order matters: strace's options and the filter come first, then "--" and the program,
    // and everything after the program goes to the program.
    strace_args.insert(strace_args.end(), {"-o", "/dev/null"});
    strace_args.insert(strace_args.end(), filter.begin(), filter.end());
    strace_args.insert(strace_args.end(), {"--", program});
    strace_args.insert(strace_args.end(), args.begin(), args.end());
    return run_program(strace, dir, strace_args);
}

}  // namespace

outcome run_with_failing_close(const std::string& strace, const std::string& program,
                               const fs::path& dir, const std::string& path,
                               const std::vector<std::string>& args) {
    // -P limits tracing to calls on that path, so only a close of that file fails, and every other
    // close goes through.
    return run_traced(strace, program, dir,
                      {"-P", path, "-e", "trace=close", "-e", "inject=close:error=EIO"}, args);
}

outcome run_with_failing_calls(const std::string& strace, const std::string& program,
                               const fs::path& dir, const std::string& calls,
                               const std::string& error, const std::vector<std::string>& args) {
    // For example, calls "fsync,fdatasync" with error "EIO" give -e trace=fsync,fdatasync -e
    // inject=fsync,fdatasync:error=EIO.
    return run_traced(strace, program, dir,
                      {"-e", "trace=" + calls, "-e", "inject=" + calls + ":error=" + error}, args);
}

outcome run_with_first_call_failing(const std::string& strace, const std::string& program,
                                    const fs::path& dir, const std::string& call,
                                    const std::string& error,
                                    const std::vector<std::string>& args) {
    // when=1 makes only the first matching call fail.
    return run_traced(
        strace, program, dir,
        {"-e", "trace=" + call, "-e", "inject=" + call + ":error=" + error + ":when=1"}, args);
}

int count_calls(const std::string& strace, const std::string& program, const fs::path& dir,
                const std::string& call, const std::vector<std::string>& args) {
    // The log goes into a folder of its own, removed on return, so dir gets nothing new.
    const temp_folder log_folder;
    const fs::path log = log_folder.path() / "calls";
    std::vector<std::string> strace_args = strace_options();
    strace_args.insert(strace_args.end(),
                       {"-o", log.string(), "-e", "trace=" + call, "--", program});
    strace_args.insert(strace_args.end(), args.begin(), args.end());
    const outcome r = run_program(strace, dir, strace_args);
    // Any nonzero status gives -1, the traced program's own failure included.
    if (r.status != 0) return -1;
    std::istringstream lines(text_of(log));
    int count = 0;
    // A line counts when it holds the call's name followed by '('. For example,
    // "rt_sigaction(SIGINT, ...) = 0" counts once, and a "<... rt_sigaction resumed>" line has no
    // '(' after the name, so it is not counted again.
    for (std::string line; std::getline(lines, line);) count += contains(line, call + "(") ? 1 : 0;
    return count;
}

outcome run_with_signal_at_write(const std::string& strace, const std::string& program,
                                 const fs::path& dir, int signal, int write,
                                 const std::vector<std::string>& args) {
    // For example, signal 9 with write 3 gives inject=write:signal=9:when=3, which sends signal 9
    // as the third write is entered.
    const std::string injection =
        "inject=write:signal=" + std::to_string(signal) + ":when=" + std::to_string(write);
    return run_traced(strace, program, dir, {"-e", "trace=write", "-e", injection}, args);
}

pid_t start_held_at_calls(const std::string& strace, const std::string& program,
                          const fs::path& dir, const std::string& calls, long delay_us,
                          const std::vector<std::string>& args) {
    std::vector<std::string> strace_args = strace_options();
    // delay_enter holds each call before it is made, unlike start_held_run's delay_exit, so a held
    // rename has not yet happened.
    strace_args.insert(
        strace_args.end(),
        {"-o", "/dev/null", "-e", "trace=" + calls, "-e",
         "inject=" + calls + ":delay_enter=" + std::to_string(delay_us), "--", program});
    strace_args.insert(strace_args.end(), args.begin(), args.end());
    // Both standard output and standard error of the run get this one descriptor, which unique_fd
    // closes in this process on return.
    const unique_fd nowhere(open("/dev/null", O_WRONLY | O_CLOEXEC));
    return start_program(strace, dir, strace_args, nowhere.get(), nowhere.get(), true);
}

namespace {

// The number of the system call pid is in, from /proc/PID/syscall; -1 when it runs, is in
// none, or cannot be read.
long call_of(pid_t pid) {
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    // The file starts with the call's number, or with "running" or -1 when the process is in no
    // call; "running" fails to parse, so it also gives -1, as does an unreadable file.
    return syscall >> number ? number : -1;
}

// Whether pid has ended and waits to be reaped, from the state in /proc/PID/stat.
bool ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // A process name may hold spaces or ')', so the last ')' is taken; the state letter follows it
    // after one space. For example, "1234 (strace) Z 1 ..." matches ") Z". An unreadable file
    // gives an empty line with no ')', which counts as ended.
    const std::size_t name_end = line.rfind(')');
    return name_end == std::string::npos || line.compare(name_end, 3, ") Z") == 0;
}

}  // namespace

bool wait_until_held(pid_t strace_pid, const std::vector<long>& numbers) {
    // The children file lists the processes that strace's main thread started; the first pid read
    // is the traced program.
    const std::string children =
        "/proc/" + std::to_string(strace_pid) + "/task/" + std::to_string(strace_pid) + "/children";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline && !ended(strace_pid)) {
        std::ifstream list(children);
        pid_t child = 0;
        // An empty list, before strace has started the program, is simply waited through.
        if (list >> child) {
            const long number = call_of(child);
            for (const long held : numbers)
                if (number == held) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool wait_for_size(const fs::path& file, std::uintmax_t size) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code missing;
        const std::uintmax_t now = fs::file_size(file, missing);
        // A missing file sets the error and counts as not yet there. The size must be strictly
        // greater, so a size of 0 waits for the first byte written.
        if (!missing && now > size) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}
