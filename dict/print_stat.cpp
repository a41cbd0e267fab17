// The report after a compile. The written file's size comes from the DOS utility library,
// which finds the file through DOS as KIROS would.
#include "dict/print_stat.h"

#include "dict/report/report.h"
#include "lib/dosfn.h"

namespace lex {

void print_stat(const Compiler& c, dos::Machine& m) {
    print_report(c, filesize_of(m, c.outfilename));
}

} // namespace lex
