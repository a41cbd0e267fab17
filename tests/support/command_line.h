// What run_program.cpp, started_program.cpp and other_user.cpp make of a program to run: its
// path, the child's environment, and the null-ended lists of pointers that argv and envp are.
#pragma once

#include "tests/support/run_program.h"

#include <string>
#include <vector>

namespace testsupport {

// `program` itself when it holds a '/', else the built program of that name (bin_path).
std::string program_path(const std::string& program);

// This process's environment without `options.unset_env` and the names `options.env` sets,
// then `options.env`: "NAME=value" each.
std::vector<std::string> child_environment(const RunOptions& options);

// Pointers to each of `strings`, then a null pointer; valid while `strings` is unchanged.
std::vector<char*> null_ended(std::vector<std::string>& strings);

} // namespace testsupport
