// screendemo: asks KIROS whether it is resident and draws through its screen services.
#include "demo/kiros_calls.h"

#include "std_fds.h"

int main() {
    // Before the machine boots and KIROS opens its session: a closed 0, 1 or 2 must not become
    // the session file.
    if (!host::open_std_fds())
        return 1;
    return screendemo_main();
}
