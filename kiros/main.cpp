// Entry point of the `kiros` program.
#include "kiros/program.h"

#include "host/std_fds.h"

int main(int argc, char** argv) {
    // Before anything is opened: no session file or picture may take a closed 0, 1 or 2.
    host::ClosedStdFds closed;
    if (!host::open_std_fds(&closed))
        return 125;
    return kiros::kiros_main(argc, argv, closed);
}
