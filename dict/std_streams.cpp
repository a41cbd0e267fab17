// Closed standard descriptors held, and failing when used.
#include "dict/std_streams.h"

#include "host/same_file.h"

#include <fcntl.h>
#include <unistd.h>

namespace lex {

bool open_std_streams(host::ClosedStdFds& closed) {
    if (!host::open_std_fds(&closed))
        return false;
    if (!closed.out)
        return true;
    const int refusing = open("/dev/null", O_RDONLY);
    if (refusing == -1)
        return false;
    const bool held = dup2(refusing, 1) == 1;
    close(refusing);
    return held;
}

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
