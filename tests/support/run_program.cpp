// Runs a program in a child process with its standard streams on pipes.
#include "tests/support/run_program.h"

#include "tests/support/command_line.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program with posix_spawn, feeds its input and gathers both outputs in one poll loop,
// then reaps it and folds its wait status into a single number. The helpers prepare what the spawn
// needs: the path, the merged environment and arrays of pointers that borrow from string vectors,
// which have to outlive the spawn. A failed start comes back as a result with status 126 or 127,
// while a failed pipe throws. SIGPIPE is ignored for the whole test process while the loop runs,
// then restored.
extern char** environ;

namespace testsupport {

RunOptions in_folder(const std::string& cwd) {
    RunOptions options;
    options.no_stdin = true;
    options.cwd = cwd;
    return options;
}

void preload_library(RunOptions& options, const std::string& path) {
    options.env["LD_PRELOAD"] = path;
    // This takes the place of an ASAN_OPTIONS the test process has itself, since child_environment
    // drops inherited entries whose key is in `env`.
    options.env["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=1";
}

std::string bin_path(const std::string& program) {
    return std::string(KIROS_BIN_DIR) + "/" + program;
}

std::string program_path(const std::string& program) {
    return program.find('/') == std::string::npos ? bin_path(program) : program;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// Inherited entries named in `env` or `unset_env` are dropped first and `env` is appended
// afterwards, so a replaced variable appears once, and a key in both ends up set.
std::vector<std::string> child_environment(const RunOptions& options) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        bool drop = options.env.count(key) != 0;
        for (const auto& u : options.unset_env)
            drop = drop || u == key;
        if (!drop)
            env.push_back(entry);
    }
    for (const auto& [key, value] : options.env)
        env.push_back(key + "=" + value);
    return env;
}

// The pointers lead into the strings themselves: the vector must neither change nor die while they
// are in use. It is taken non-const because argv and envp want char*.
std::vector<char*> null_ended(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const RunOptions& options) {
    std::string path = program_path(program);
    std::vector<std::string> command = args;
    if (options.user) {
        // setpriv, then the program as the other user, from a folder that user may enter.
        const std::string ids[] = {"--reuid=" + std::to_string(options.user->uid),
                                   "--regid=" + std::to_string(options.user->gid)};
        command.insert(command.begin(),
                       {ids[0], ids[1], "--clear-groups", "--", reachable_program(path)});
        // Only now may `path` change: the copy above was made from the program's own path. The
        // child's command becomes setpriv, the ids, "--", the copy, then `args`.
        path = setpriv_path();
    }
    command.insert(command.begin(), path);
    std::vector<std::string> env = child_environment(options);
    const std::vector<char*> argv = null_ended(command);
    const std::vector<char*> envp = null_ended(env);

    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0)
        throw std::runtime_error("pipe failed");

    // posix_spawn, not fork: a sanitizer build's test process maps terabytes of shadow memory,
    // whose page tables a fork would copy for every program run.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.no_stdin || !options.stdin_file.empty()) {
        const char* name = options.no_stdin ? "/dev/null" : options.stdin_file.c_str();
        posix_spawn_file_actions_addopen(&actions, 0, name, O_RDONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    }
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    // The child drops the original ends once they are duplicated. If it kept in_pipe[1], it would
    // hold its own standard input open and never read an end of file.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    // File actions run in the order added, so a relative `stdin_file` is opened from the parent's
    // folder, while a relative program path is looked up from `cwd`.
    if (!options.cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
    pid_t pid = -1;
    const int spawn_error =
        posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawn_error != 0) {
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
            close(fd);
        RunResult failed;
        failed.err = std::string("cannot start ") + path + ": " + std::strerror(spawn_error);
        // The shell's convention: 127 for not found, 126 for other failures. A missing `cwd` or
        // `stdin_file` can also end up here, as a failed file action fails the spawn.
        failed.status = spawn_error == ENOENT ? 127 : 126;
        return failed;
    }
    close(in_pipe[0]);
    // While the parent still held these write ends, its reads would never reach end of file and
    // the loop below would not finish.
    close(out_pipe[1]);
    close(err_pipe[1]);
    // A blocking write of a large input would wait for the child to read it all while the
    // child waits for its output to be read: write only what the pipe takes.
    fcntl(in_pipe[1], F_SETFL, fcntl(in_pipe[1], F_GETFL) | O_NONBLOCK);

    RunResult result;
    std::size_t written = 0;
    int in_fd = in_pipe[1];
    // With nothing to feed, closing the write end at once gives a child reading the pipe an
    // immediate end of file; -1 marks the input as done.
    if (options.no_stdin || !options.stdin_file.empty() || options.input.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    // A child that stops reading must not make the parent die of SIGPIPE.
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    // Set after the spawn, because an ignored signal stays ignored across exec and the child would
    // inherit it.
    sigaction(SIGPIPE, &ignore, &old);

    bool out_open = true, err_open = true;
    char buf[65536];
    while (out_open || err_open || in_fd >= 0) {
        pollfd fds[3];
        int n = 0;
        // Positions in `fds`, -1 for a stream not polled this round. With standard output
        // finished, err_idx is 0 and in_idx 1.
        int out_idx = -1, err_idx = -1, in_idx = -1;
        if (out_open) {
            out_idx = n;
            fds[n++] = {out_pipe[0], POLLIN, 0};
        }
        if (err_open) {
            err_idx = n;
            fds[n++] = {err_pipe[0], POLLIN, 0};
        }
        if (in_fd >= 0) {
            in_idx = n;
            fds[n++] = {in_fd, POLLOUT, 0};
        }
        if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        auto drain = [&](int idx, int fd, std::string& sink, bool& open_flag) {
            if (idx < 0 || fds[idx].revents == 0)
                return;
            // A hang-up without data also gets here: read then returns 0, which marks the stream
            // as finished.
            ssize_t got = read(fd, buf, sizeof buf);
            if (got <= 0)
                open_flag = false;
            else
                sink.append(buf, static_cast<std::size_t>(got));
        };
        drain(out_idx, out_pipe[0], result.out, out_open);
        drain(err_idx, err_pipe[0], result.err, err_open);
        if (in_idx >= 0 && fds[in_idx].revents != 0) {
            // An error event without POLLOUT means the reader is gone; it takes the same path as a
            // failed write, and the rest of the input is dropped without failing the run.
            bool writable = (fds[in_idx].revents & POLLOUT) != 0;
            ssize_t put = writable ? write(in_fd, options.input.data() + written,
                                           options.input.size() - written)
                                   : -1;
            if (writable && put < 0 && (errno == EAGAIN || errno == EINTR)) {
                // the pipe is full for now
            } else if (put < 0) {
                close(in_fd);
                in_fd = -1;
            } else {
                // A write may take only part: if 65536 of 100000 bytes fit, the next round offers
                // the remaining 34464. Closing after the last byte is what tells the child its
                // input has ended.
                written += static_cast<std::size_t>(put);
                if (written == options.input.size()) {
                    close(in_fd);
                    in_fd = -1;
                }
            }
        }
    }
    close(out_pipe[0]);
    close(err_pipe[0]);
    sigaction(SIGPIPE, &old, nullptr);

    int wstatus = 0;
    // The program may close its outputs well before it exits, so this can still block; a signal
    // interrupting the wait just repeats it.
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wstatus))
        result.status = WEXITSTATUS(wstatus);
    else if (WIFSIGNALED(wstatus))
        result.status = 128 + WTERMSIG(wstatus);
    return result;
}

} // namespace testsupport
