// onbreak and myfunc: a program's own say on Ctrl-Break.
#include "lib/dosrt.h"
#include "lib/dosrt_internal.h"

#include "dos/ctrl_break.h"

int16_t myfunc(dos::Machine& m) {
    int16_t (*f)() = dosrt_state(m).fptr;
    if (f == nullptr) {
        return 1;
    }
    return f() != 0 ? 0 : 1;
}

int16_t onbreak(dos::Machine& m, int16_t (*func)()) {
    dosrt_state(m).fptr = func;
    dos::set_break_hook(m, myfunc);
    return 0;
}
