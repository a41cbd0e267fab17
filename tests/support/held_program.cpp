// Programs held for a signal by the tests of a replaced output.
#include "tests/support/held_program.h"

#include "tests/support/scratch_hooks.h"
#include "tests/support/started_program.h"

#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Holds a program at a known point through a FIFO, so that a signal reaches it there. One class
// makes the program wait for input that feed() supplies; the other has the preloaded hooks stop it
// at a rename. In both, end_with() sends the signal and collects the status, while the destructor
// kills and reaps a program that is still running.
void make_fifo(const std::string& path) {
    if (mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make the FIFO " + path);
}

// Ends a program a test left running, and closes its FIFO.
void let_go(pid_t& pid, int& fifo_fd) {
    if (pid > 0) {
        kill(pid, SIGKILL);
        wait_program(pid);
        pid = -1;
    }
    if (fifo_fd >= 0) {
        close(fifo_fd);
        fifo_fd = -1;
    }
}

int end_run(int sig, pid_t& pid, int& fifo_fd) {
    // The program is signalled and reaped before the FIFO is closed: closing the write end first
    // would give a reader end of file, and it could finish normally instead of by the signal.
    kill(pid, sig);
    const int status = wait_program(pid);
    // The process is already reaped, so clearing pid keeps let_go, here and in the destructor,
    // from signalling a number the system may have given to another process.
    pid = -1;
    let_go(pid, fifo_fd);
    return status;
}

} // namespace

ProgramReadingFifo::ProgramReadingFifo(const std::string& program,
                                       const std::vector<std::string>& args, RunOptions options,
                                       const std::string& fifo, bool named,
                                       const std::string& err_path) {
    make_fifo(fifo);
    if (named)
        preload_scratch_hooks(options, true);
    pid_ = start_program(program, args, options, "", err_path);
    // Opening a FIFO for writing blocks until a reader has it open, so the program has to be
    // started before this line.
    fifo_fd_ = open(fifo.c_str(), O_WRONLY);
    if (fifo_fd_ < 0) {
        let_go(pid_, fifo_fd_);
        throw std::runtime_error("cannot open the FIFO " + fifo);
    }
}

ProgramReadingFifo::~ProgramReadingFifo() {
    let_go(pid_, fifo_fd_);
}

bool ProgramReadingFifo::feed(const std::string& bytes) {
    const bool whole =
        write(fifo_fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    wait_until_read(fifo_fd_);
    return whole;
}

int ProgramReadingFifo::end_with(int sig) {
    return end_run(sig, pid_, fifo_fd_);
}

ProgramPausedAtRename::ProgramPausedAtRename(const std::string& program,
                                             const std::vector<std::string>& args,
                                             RunOptions options, bool named) {
    make_fifo(pause_.file("fifo"));
    preload_scratch_hooks(options, named, pause_.file("fifo"));
    pid_ = start_program(program, args, options);
    // paused() judges by this descriptor: a negative value means the program did not come to wait
    // at the rename.
    fifo_fd_ = open_when_read(pause_.file("fifo"), pid_);
}

ProgramPausedAtRename::~ProgramPausedAtRename() {
    let_go(pid_, fifo_fd_);
}

int ProgramPausedAtRename::end_with(int sig) {
    return end_run(sig, pid_, fifo_fd_);
}

} // namespace testsupport
