// lexforge's report, with the written file's size as DOS finds it.
#pragma once

#include "dict/compiler.h"

namespace lex {

// Looks the size of `c.outfilename` up through the DOS utility library and prints the
// report (`print_report`).
void print_stat(const Compiler& c);

} // namespace lex
