// The report after a compile, with the written file's size as DOS finds it.
#pragma once

namespace lex {

// Looks the size of `outfilename` up through the DOS utility library and prints the
// report (`print_report`).
void print_stat();

} // namespace lex
