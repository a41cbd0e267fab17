// lexforge's report, with the written file's size as DOS finds it.
#pragma once

#include "dict/compiler.h"
#include "dos/machine.h"

namespace lex {

// Looks the size of `c.outfilename` up through the DOS utility library on the machine `m`
// and prints the report (`print_report`).
void print_stat(const Compiler& c, dos::Machine& m);

} // namespace lex
