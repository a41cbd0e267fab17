// screendemo: asks KIROS whether it is resident and draws through its screen services.
#include "demo/kiros_calls.h"

#include "pc/boot.h"

#include "host/close_stream.h"
#include "host/std_fds.h"

#include <cstdio>
#include <cstring>

int main() {
    // Before the machine boots and KIROS opens its session: a closed 0, 1 or 2 must not become
    // the session file.
    if (!host::open_std_fds())
        return 1;
    // DOS and KIROS, when the session KIROS_SESSION names is there to serve it.
    dos::Machine machine;
    dos::boot(machine, {.kiros = true});
    int status = screendemo_main(machine);
    if (!host::close_stream(stdout)) {
        std::fprintf(stderr, "screendemo: cannot write standard output: %s\n",
                     std::strerror(errno));
        return 1;
    }
    return status;
}
