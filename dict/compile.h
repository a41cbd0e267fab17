// The compiler as a whole: a dictionary source in, and out the exit status lexforge ends
// with, the messages of each stream, the report, and the dictionary or table, or why there
// is none as a value (`Failure`). Every compile has its own `Compiler`, so compiles may run
// one after another or side by side on several threads.
#pragma once

#include "dict/compiler.h"
#include "dict/report/report.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lex {

// The report's last step: looks the written file's size up by `c.outfilename` and prints
// the report (`print_report`).
using PrintStat = std::function<void(const Compiler& c)>;

// Runs the compile a fresh `c` is set up for (its source stream `fp` and `infilename`, its
// `outfilename` and `sink`, its `out` and `err` streams; `alloc_store` done), as lexforge
// does once its command line is read: the source, then the sort, the headers, the file and
// the report. Returns lexforge's exit status: 1 after a compile and every ordinary error,
// 2 after an invalid header field, a direct-translation run's 0 or 1; `c.failure` holds the
// first failure, if any.
int compile(Compiler& c, const PrintStat& print_stat);

// A compile in memory.
struct Compiled {
    int status = 0;
    std::string out;      // standard output: the report, or the two-letter layout's refusal lines
    std::string err;      // standard error: "LB_List encountered." and the "ERROR: " lines
    bool written = false; // a whole file was written
    std::vector<std::uint8_t> bytes; // the dictionary or table, when written
    Failure failure; // the first failure: its kind and message, the line `err` has for it
    Totals totals;   // what the report counts
};

// Compiles a source into memory, as lexforge does with an output file `output_name` that
// does not exist yet: the report gives the written file's size, or 0. The source is a stream
// (called `source_name` in messages) or bytes. `c` is a fresh record; it is left as the
// compile made it, for a caller that looks at the store or the headers afterwards.
Compiled compile_source(Compiler& c, std::FILE* source, const char* source_name = "source",
                        const char* output_name = "out.dic");
Compiled compile_source(Compiler& c, std::string_view source, const char* output_name = "out.dic");
Compiled compile_source(std::string_view source, const char* output_name = "out.dic");

} // namespace lex
