// The report after a compile. The written file's size comes from the DOS utility library,
// which finds the file through DOS as KIROS would.
#include "print_stat.h"

#include "dosfn.h"
#include "pc/boot.h"
#include "report/report.h"

namespace lex {

void print_stat(const Compiler& c) {
    print_report(c, filesize_of(dos::pc(), c.outfilename));
}

} // namespace lex
