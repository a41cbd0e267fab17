// dict/port/: lexport, dictionaries to and from the tables of today's input methods.
// A table into a dictionary source: every (code, text) pair one entry line `code = text`,
// where the text converts whole to the charset's double-byte codes and the format holds the
// code; candidates of one code in the table's order of preference.
#pragma once

#include "dict/port/charset.h"
#include "dict/port/fit.h"
#include "dict/port/table.h"

#include "dict/report/report.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace lexport {

struct ImportOptions {
    Charset charset = Charset::gb2312;
    std::optional<int> format; // else the first of 01, 00 that holds every kept entry
    std::string name;          // else the table's own name
};

struct Imported {
    std::size_t read = 0;
    std::size_t kept = 0;
    std::size_t dropped_charset = 0;
    std::size_t dropped_key = 0;
    std::size_t dropped_space = 0;
    int format = 0;
    std::string name;   // the dictionary name the source sets, empty for none
    std::string source; // the source text
};

// Whether `name` can be a dictionary name: printable ASCII without blanks.
bool usable_name(std::string_view name);

// The source for the entries of `t`. Throws std::runtime_error when iconv lacks the charset.
Imported import_table(const Table& t, const ImportOptions& o);

// What compiling the source gives, compiled in memory by the compiler itself.
struct Checked {
    std::string error;  // the compiler's failure, or its warning; empty when none
    lex::Totals totals; // what the report counts
    std::size_t file_size = 0;
};

Checked check_source(const std::string& source);

} // namespace lexport
