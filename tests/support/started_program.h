// A built program started in the background, for tests that act on it while it runs: feed it
// through a FIFO, send it a signal, and see how it ended.
#pragma once

#include "tests/support/run_program.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// Starts `program` (a bare name is looked up in the bin folder) with `args`, in `options.cwd`,
// with `options.env` added and `options.unset_env` removed, standard input from
// `options.stdin_file` (/dev/null when it is empty), standard output and standard error appended
// to the files `out_path` and `err_path` (/dev/null when empty), every signal at its default
// action and none blocked. Its pid; throws when it cannot start.
pid_t start_program(const std::string& program, const std::vector<std::string>& args,
                    const RunOptions& options, const std::string& out_path = "",
                    const std::string& err_path = "");

// Waits for it to end: its exit status, or 128 + the signal that ended it.
int wait_program(pid_t pid);

// Opens the FIFO at `path` for writing as soon as the program `pid` has opened it for reading:
// the descriptor, or -1 when the program ended first or about ten seconds passed.
int open_when_read(const std::string& path, pid_t pid);

// Waits until a reader has taken every byte written into the pipe or FIFO open for writing on
// `fd` (or about ten seconds have passed): the reader has got this far.
void wait_until_read(int fd);

} // namespace testsupport
