// Why a compile stopped reading its source or wrote no file, as a value: the kind of failure
// and its message. The compile writes each message as it happens, as a line on the stream its
// caller gave it (`Compiler::err`), and keeps the first failure in its record, so that a
// program that compiles in memory learns it without reading any text back.
#pragma once

#include <cstdint>
#include <string>

namespace lex {

struct Compiler;

enum class Fault : std::uint8_t {
    none,
    no_memory,          // "Insufficient Memory."
    invalid_header,     // "ERROR: Invalid header field: KEY"
    unreadable_source,  // "ERROR: Could not read source file: NAME"
    field_too_long,     // "ERROR: Key field too long (over 39 bytes): FIELD", and the others
    bad_entry,          // "ERROR: Bad entry (invalid char?): KEY"
    empty_value,        // "ERROR: Empty rvalue for entry: KEY"
    value_too_long,     // "ERROR: Rvalue too long for its form at entry: KEY"
    value_byte_80,      // "ERROR: Rvalue byte 80 not allowed in 7-bit form at entry: KEY"
    store_full,         // "ERROR: Entry Buffer overflow at entry KEY (N)"
    too_many_entries,   // "ERROR: Max Entry Exceeded at entry KEY (N)"
    table_char_00,      // "ERROR: Character 00 would end the translation table at entry KEY"
    table_text_long,    // "ERROR: Translation text over 255 bytes at entry KEY"
    table_full,         // "ERROR: Translation table overflow at entry KEY (N)"
    output_not_opened,  // "ERROR: Could not open output file: NAME"
    output_not_written, // "ERROR: Could not write output file: NAME"
    format_refused,     // "ERROR: Can't save under format NN."
    stream_too_large,   // "ERROR: Dictionary too large for format NN: ..."
};

struct Failure {
    Fault fault = Fault::none;
    std::string message; // the line the compile wrote, without its line end
};

// Writes the message (`format` and its arguments, as printf) as a line on `c.err`, and keeps
// it with `fault` as the compile's failure unless an earlier one is kept. Returns 0, what a
// routine that refuses gives.
int fail(Compiler& c, Fault fault, const char* format, ...) __attribute__((format(printf, 3, 4)));

} // namespace lex
