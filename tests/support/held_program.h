// A program held where a test of its replaced output signals it (held_program.cpp): while it
// waits for more of its input from a FIFO, or just before the rename that would put its new
// file in the old one's place. Both are started with start_program.
#pragma once

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// The two ways a program makes the new file of its output: unnamed where the file system can,
// or under a scratch name (the unnamed files taken away by the preloaded hooks).
struct ScratchWay {
    const char* name;
    bool named;
};
inline constexpr ScratchWay scratch_ways[] = {{"unnamed", false}, {"named", true}};

// `program` started with `args` and `options`, its input from the FIFO `fifo`, which is made
// for it and opened for writing once the program opens it; with `named` the preloaded hooks
// take the unnamed files away. Its standard error is appended to `err_path` (/dev/null when it
// is empty). Throws when the FIFO cannot be made or opened.
class ProgramReadingFifo {
  public:
    ProgramReadingFifo(const std::string& program, const std::vector<std::string>& args,
                       RunOptions options, const std::string& fifo, bool named,
                       const std::string& err_path = "");
    ~ProgramReadingFifo(); // a program still running is killed first
    ProgramReadingFifo(const ProgramReadingFifo&) = delete;
    ProgramReadingFifo& operator=(const ProgramReadingFifo&) = delete;

    // Writes `bytes` into the FIFO and waits until the program has read them: whether all of
    // them were written.
    bool feed(const std::string& bytes);
    // Sends it `sig` while the FIFO is still open, and waits for it to end: its exit status, or
    // 128 + the signal that ended it.
    int end_with(int sig);

  private:
    pid_t pid_ = -1;
    int fifo_fd_ = -1;
};

// `program` started with `args` and `options` and the preloaded hooks, which take the unnamed
// files away when `named` and make its first rename wait: it holds its new file, whole, until
// it is ended.
class ProgramPausedAtRename {
  public:
    ProgramPausedAtRename(const std::string& program, const std::vector<std::string>& args,
                          RunOptions options, bool named);
    ~ProgramPausedAtRename(); // a program still running is killed first
    ProgramPausedAtRename(const ProgramPausedAtRename&) = delete;
    ProgramPausedAtRename& operator=(const ProgramPausedAtRename&) = delete;

    // Whether it came to the rename and waits there.
    bool paused() const { return fifo_fd_ >= 0; }
    // Sends it `sig` and waits for it to end: its exit status, or 128 + the signal that ended
    // it.
    int end_with(int sig);

  private:
    TempDir pause_; // the FIFO the rename waits on
    pid_t pid_ = -1;
    int fifo_fd_ = -1;
};

} // namespace testsupport
