// The standard descriptors of a program. A program started with 0, 1 or 2 closed would hand
// that number to the first file it opens, and its messages or its output would land in that
// file; each program opens the closed ones on /dev/null before anything else. /dev/null only
// holds the number: a closed standard input is opened for writing only and a closed standard
// output for reading only, so a program that must read the one or write the other still fails,
// with EBADF, as it would on the closed descriptor. A closed standard error is opened for
// writing: messages to it are lost, and nothing fails.
#pragma once

namespace host {

// Which standard descriptors were closed when the program started.
struct ClosedStdFds {
    bool in = false;  // descriptor 0
    bool out = false; // descriptor 1
    bool err = false; // descriptor 2
};

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null (0 and 2 for writing, 1 for
// reading), and records in `closed` (when given) which ones were. False when one of them could
// not be opened; the program should then end at once.
bool open_std_fds(ClosedStdFds* closed = nullptr);

// Whether `out` is a regular file that is also `in`: messages or output written to `out` would
// land in what the program reads from `in`.
bool writes_into(int out, int in);

} // namespace host
