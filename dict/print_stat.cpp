// The report after a compile. The written file's size comes from the DOS utility library,
// which finds the file through DOS as KIROS would.
#include "print_stat.h"

#include "dosfn.h"
#include "pc/boot.h"
#include "report.h"
#include "state.h"

namespace lex {

void print_stat() {
    print_report(filesize_of(dos::pc(), G.outfilename));
}

} // namespace lex
