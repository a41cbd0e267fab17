// Closed standard descriptors held, and failing when used.
#include "dict/std_streams.h"

#include "host/same_file.h"

namespace lex {

bool reads_closed_stdin(const host::ClosedStdFds& closed, int fd) {
    return closed.in && host::same_file(fd, 0);
}

bool names_closed_stdout(const host::ClosedStdFds& closed, const char* path) {
    return closed.out && host::same_file(1, path);
}

bool errors_into_input(int fd) {
    return host::writes_into(2, fd);
}

} // namespace lex
