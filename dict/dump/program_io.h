// A program's files: the dictionary file it reads whole, with the reader's messages, and
// the text it writes to standard output, every write checked: for every program that takes
// a dictionary file from its command line and writes what it makes of it to standard output.
#pragma once

#include "dict/dump/image.h"

#include "host/std_fds.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace lexdump {

// Prints "ERROR: NAME: WHAT" on `err`; returns 1, the status it ends a run with.
int file_error(std::FILE* err, const char* name, const std::string& what);

// A file a program reads whole.
struct InputFile {
    const char* name;
    const char* what;          // "dictionary", "table": in "Could not open WHAT file: NAME"
    std::size_t limit;         // the most bytes it may have
    std::string too_large;     // for a larger file, the message after "NAME: "
    host::ClosedStdFds closed; // the standard descriptors closed when the program started
};

// Reads the file `in.name` whole into `bytes`. False after its one "ERROR: " line on `err`:
// the file cannot be opened or read (the closed standard input, reached by a name such as
// /dev/stdin, cannot be read), it is larger than `in.limit` bytes (then it is not read past
// the limit, and a regular file not at all), or standard output is this very file, which the
// output would damage. False without a word when standard error is this file: no message and
// no output may land in what the program reads.
bool read_input_file(const InputFile& in, std::vector<std::uint8_t>& bytes, std::FILE* err);

// Reads the dictionary file `name` into `bytes` and the dictionary it holds into `d`, as
// `read_input_file` reads it ("NAME: larger than the 95600 bytes of the largest dictionary
// file"). False after its one "ERROR: " line on `err` (or none, as there), also when the
// reader refuses it ("NAME: damaged or not a dictionary file: WHY").
bool read_dictionary_file(const char* name, const host::ClosedStdFds& closed,
                          std::vector<std::uint8_t>& bytes, Dictionary& d, std::FILE* err);

// Writes `text` to standard output and closes it; a failed write, flush or close (a closed
// standard output among them) is the line "ERROR: Could not write output: REASON" on `err`.
// Returns the status to end with: 0, or 1 after that line or when `err` itself could not be
// written.
int write_output(const std::string& text, std::FILE* err);

} // namespace lexdump
