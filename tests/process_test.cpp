// The tests' own program runner: output read in full, statuses, and no descriptor lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <stdexcept>

#include "process_posix.h"

namespace {

int open_descriptors() {
    int count = 0;
    for (int fd = 0; fd < 4096; ++fd)
        if (fcntl(fd, F_GETFD) != -1) ++count;
    return count;
}

// The descriptor limit that leaves exactly spare descriptors free to open: new descriptors
// take the lowest free numbers, and only numbers below the limit can be used.
rlim_t limit_leaving(int spare) {
    int fd = 0;
    for (int free_seen = 0;; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && free_seen++ == spare) break;
    return static_cast<rlim_t>(fd);
}

}  // namespace

// A child that fills its standard error pipe before it writes to standard output must not
// stall: both pipes are read as the data comes.
TEST(process_test, reads_standard_output_and_error_together) {
    temp_folder dir;
    const outcome r = run_program(
        "/bin/sh", dir.path(),
        {"-c", "head -c 1000000 /dev/zero | tr '\\0' e >&2; echo out; head -c 300000 /dev/zero"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, std::string(1000000, 'e'));
    EXPECT_EQ(r.out, "out\n" + std::string(300000, '\0'));
}

TEST(process_test, reports_the_exit_status) {
    temp_folder dir;
    const struct {
        std::string program;
        std::vector<std::string> args;
        int status;
        int signal;
    } cases[] = {
        {"/bin/sh", {"-c", "exit 0"}, 0, 0},
        {"/bin/sh", {"-c", "exit 255"}, 255, 0},
        {"/bin/sh", {"-c", "kill -9 $$"}, -1, SIGKILL},
        {"/bin/sh", {"-c", "kill -TERM $$"}, -1, SIGTERM},
        {(dir.path() / "no-such-program").string(), {}, 127, 0},
    };
    for (const auto& c : cases) {
        const outcome r = run_program(c.program, dir.path(), c.args);
        EXPECT_EQ(r.status, c.status) << c.program << " " << c.args.back();
        EXPECT_EQ(r.signal, c.signal) << c.program << " " << c.args.back();
    }
}

// A child whose status is gone (waited for by hand here) gives -1 instead of an exception
// that would stop the test program; and with SIGCHLD ignored by whoever started the tests,
// the status of a child is still read.
TEST(process_test, a_child_already_waited_for_is_no_error) {
    temp_folder dir;
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    const unique_fd reader(ends[0]), writer(ends[1]);
    const pid_t pid =
        start_program("/bin/sh", dir.path(), {"-c", "exit 3"}, writer.get(), writer.get(), false);
    int wstatus = 0;
    ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
    EXPECT_EQ(wait_program(pid), -1);

    struct sigaction ignore = {};
    struct sigaction saved = {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGCHLD, &ignore, &saved), 0);
    const outcome r = run_program("/bin/sh", dir.path(), {"-c", "exit 3"});
    sigaction(SIGCHLD, &saved, nullptr);
    EXPECT_EQ(r.status, 3);
}

// The pipes' ends are close-on-exec: the child holds no descriptor above standard error but
// those this test program was itself given without close-on-exec.
TEST(process_test, the_child_inherits_no_pipe_end_of_its_own) {
    std::set<int> inheritable;
    for (int fd = 3; fd < 4096; ++fd) {
        const int flags = fcntl(fd, F_GETFD);
        if (flags != -1 && (flags & FD_CLOEXEC) == 0) inheritable.insert(fd);
    }
    temp_folder dir;
    const outcome r = run_program(
        "/bin/sh", dir.path(),
        {"-c",
         "cd /proc/$$/fd && for fd in *; do [ $fd -le 2 ] || [ ! -L $fd ] || echo $fd; done"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream listed(r.out);
    for (int fd; listed >> fd;) EXPECT_EQ(inheritable.count(fd), 1u) << "descriptor " << fd;
}

// With only a few descriptors left, starting a program fails with an exception at each step
// that needs one more, and whatever was opened before that step is closed again.
TEST(process_test, no_descriptor_is_left_open_when_a_start_fails) {
    temp_folder dir;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int before = open_descriptors();
    for (int spare = 0; spare <= 4; ++spare) {
        rlimit tight = saved;
        tight.rlim_cur = limit_leaving(spare);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
        bool threw = false;
        try {
            EXPECT_EQ(run_program("/bin/sh", dir.path(), {"-c", "echo hi"}).out, "hi\n");
        } catch (const std::runtime_error&) {
            threw = true;
        }
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
        EXPECT_EQ(threw, spare < 4) << spare << " spare descriptors";
        EXPECT_EQ(open_descriptors(), before) << spare << " spare descriptors";
    }
}
