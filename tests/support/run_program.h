// Runs a built program as a user would: arguments, bytes on standard input, and what it
// wrote to its standard streams and its exit status coming back.
#pragma once

#include "tests/support/other_user.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct RunResult {
    std::string out; // standard output, bytes as written
    std::string err; // standard error
    int status = -1; // exit status, or 128 + signal number when killed by a signal
};

struct RunOptions {
    std::string input;                      // fed to standard input (closed afterwards)
    bool no_stdin = false;                  // standard input is /dev/null instead
    std::string stdin_file;                 // standard input redirected from this file
    std::string cwd;                        // working directory, empty for the current one
    std::map<std::string, std::string> env; // added to (or replacing in) the environment
    std::vector<std::string> unset_env;     // removed from the environment
    std::optional<OtherUser> user;          // run as this user (through setpriv), not as we are
};

// Options for a run in folder `cwd` with standard input on /dev/null, as most runs are.
RunOptions in_folder(const std::string& cwd);

// Preloads the library at `path` into the run (LD_PRELOAD), also in a sanitized build, where it
// comes before the sanitizer's runtime.
void preload_library(RunOptions& options, const std::string& path);

// Full path of a program in the build's bin folder.
std::string bin_path(const std::string& program);

// Runs `program` (a bare name is looked up in the bin folder) with `args`.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const RunOptions& options = {});

// Whole-file helpers for fixtures.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

} // namespace testsupport
