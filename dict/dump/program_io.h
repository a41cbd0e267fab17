// A program's files: the dictionary file it reads whole, with the reader's messages, and
// the text it writes to standard output, every write checked: for every program that takes
// a dictionary file from its command line and writes what it makes of it to standard output.
#pragma once

#include "dict/dump/image.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace lexdump {

// Prints "ERROR: NAME: WHAT" on `err`; returns 1, the status it ends a run with.
int file_error(std::FILE* err, const char* name, const std::string& what);

// Reads the file `name` whole into `bytes`, a `what` file ("dictionary", "table") in the
// messages. False after its one "ERROR: " line on `err`: the file cannot be opened or read,
// it is larger than `limit` bytes (then it is not read in full), or standard output is this
// very file, which the output would damage.
bool read_input_file(const char* name, const char* what, std::size_t limit,
                     std::vector<std::uint8_t>& bytes, std::FILE* err);

// Reads the dictionary file `name` into `bytes` and the dictionary it holds into `d`. False after
// its one "ERROR: " line on `err`: the file cannot be opened or read, it is larger than any
// dictionary (then it is not read in full), standard output is this very file, which the output
// would damage, or the reader refuses it ("NAME: damaged or not a dictionary file: WHY").
bool read_dictionary_file(const char* name, std::vector<std::uint8_t>& bytes, Dictionary& d,
                          std::FILE* err);

// Writes `text` to standard output and closes it; a failed write, flush or close is the line
// "ERROR: Could not write output: REASON" on `err`. Returns the status to end with: 0, or 1
// after that line or when `err` itself could not be written.
int write_output(const std::string& text, std::FILE* err);

} // namespace lexdump
