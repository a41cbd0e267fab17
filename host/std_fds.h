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

// Whether the file open on `fd`, which the program opened by a name to read it (/dev/stdin,
// /proc/self/fd/0), is the standard input it was started without: reading it is then a read
// error, as on the closed descriptor, not an empty input.
bool reads_closed_input(const ClosedStdFds& closed, int fd);

// Whether `path`, which the program means to write, names the standard output it was started
// without (/dev/stdout): writing it is then an error, not output thrown away.
bool names_closed_output(const ClosedStdFds& closed, const char* path);

// Whether `out` is a regular file that is also `in`: messages or output written to `out` would
// land in what the program reads from `in`.
bool writes_into(int out, int in);

} // namespace host
