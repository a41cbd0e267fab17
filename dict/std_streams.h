// The standard streams of the dictionary programs (lexforge, lexdump, lexport). A closed
// descriptor is held by /dev/null, so that no file the program opens takes its number; yet a
// program that must write its closed standard output, or read its closed standard input,
// fails as it would on the closed descriptor. A closed standard error only loses the messages.
#pragma once

#include "host/std_fds.h"

namespace lex {

// Whether the file open on `fd`, which the program means to read, is its closed standard
// input (a name such as /dev/stdin reaches it): reading it is a read error.
bool reads_closed_stdin(const host::ClosedStdFds& closed, int fd);

// Whether `path`, which the program means to write, names its closed standard output (as
// /dev/stdout does): writing it is a write error.
bool names_closed_stdout(const host::ClosedStdFds& closed, const char* path);

// Whether standard error is the regular file open on `fd`, which the program reads: then it
// writes no message and no output at all, and ends with status 1.
bool errors_into_input(int fd);

} // namespace lex
