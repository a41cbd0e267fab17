// Programs started in the background for tests.
#include "tests/support/started_program.h"

#include "tests/support/command_line.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

// Starts a program without waiting and gives the caller its pid, to be reaped with wait_program.
// Between the two, a test can feed it through a FIFO: open_when_read returns a descriptor once a
// reader is there, and wait_until_read then tells when the written bytes have been taken. Both
// poll about once a millisecond and give up after 10000 rounds.
const char* or_null(const std::string& path) {
    return path.empty() ? "/dev/null" : path.c_str();
}

} // namespace

pid_t start_program(const std::string& program, const std::vector<std::string>& args,
                    const RunOptions& options, const std::string& out_path,
                    const std::string& err_path) {
    const std::string path = program_path(program);
    std::vector<std::string> command{path};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<std::string> env = child_environment(options);
    const std::vector<char*> argv = null_ended(command);
    const std::vector<char*> envp = null_ended(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, or_null(options.stdin_file), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, or_null(out_path), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    // Append mode lets both streams share one file: each write goes to its current end, so neither
    // overwrites the other.
    posix_spawn_file_actions_addopen(&actions, 2, or_null(err_path), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    if (!options.cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
    // Every signal as a program started from a terminal has it, whatever this test process
    // inherited (a background job of a shell ignores SIGINT and SIGQUIT).
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    // The two signal sets take effect only through these flags; without them the spawn would
    // ignore both.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (error != 0)
        throw std::runtime_error("cannot start " + path + ": " + std::strerror(error));
    return pid;
}

// Reaps the child, so it works once for each pid; -1 means the wait itself failed. A program ended
// by SIGKILL (9) gives 137.
int wait_program(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

int open_when_read(const std::string& path, pid_t pid) {
    using namespace std::chrono_literals;
    for (int round = 0; round < 10000; ++round) {
        // Without a reader, a FIFO opened for writing without waiting fails with ENXIO.
        const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            // Waiting mode is restored once the FIFO is open, so later writes block on a full pipe
            // instead of failing with EAGAIN.
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        siginfo_t info{};
        // WNOWAIT leaves an ended child to be reaped, so wait_program still gets its status. With
        // WNOHANG the call also returns 0 while the child runs, hence the check of the zeroed
        // `si_pid`.
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid)
            return -1;
        std::this_thread::sleep_for(1ms);
    }
    return -1;
}

void wait_until_read(int fd) {
    using namespace std::chrono_literals;
    for (int round = 0; round < 10000; ++round) {
        int unread = 0;
        // FIONREAD counts the bytes still in the pipe; a failing query ends the wait as well.
        if (ioctl(fd, FIONREAD, &unread) != 0 || unread == 0)
            return;
        std::this_thread::sleep_for(1ms);
    }
}

} // namespace testsupport
