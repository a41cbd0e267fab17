// The SIGINT catcher, break delivery through INT 23h and the run-time library's break hook.
#include "dos/ctrl_break.h"

#include "dos/interrupts.h"

#include <csignal>
#include <cstdlib>

namespace dos {

namespace {

volatile std::sig_atomic_t host_break_pending = 0;
bool catching = false;
struct sigaction previous_sigint {};

extern "C" void on_sigint(int) {
    host_break_pending = 1;
}

} // namespace

void catch_host_break() {
    if (catching) {
        return;
    }
    struct sigaction sa {};
    sa.sa_handler = on_sigint;
    sigemptyset(&sa.sa_mask);
    // Interrupted host calls go on: the break is acted on at the next DOS call.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, &previous_sigint);
    catching = true;
}

void release_host_break() {
    if (catching) {
        sigaction(SIGINT, &previous_sigint, nullptr);
    }
    catching = false;
    host_break_pending = 0;
}

bool take_host_break() {
    if (host_break_pending == 0) {
        return false;
    }
    host_break_pending = 0;
    return true;
}

void raise_break(Machine& m) {
    m.break_pending = true;
}

void deliver_pending_break(Machine& m, Regs& r) {
    if (m.watches_host_break && take_host_break()) {
        m.break_pending = true;
    }
    if (!m.break_pending) {
        return;
    }
    m.break_pending = false;
    Regs b = r;
    b.set_carry(false);
    interrupt(m, 0x23, b);
    if (b.carry()) {
        std::_Exit(0);
    }
    // The DOS call goes on with the registers the handler left, under the caller's flags.
    b.flags = r.flags;
    r = b;
}

void default_break(Machine&, Regs&) {
    release_host_break();
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
    std::_Exit(128 + SIGINT);
}

void set_break_hook(Machine& m, BreakFunction function) {
    set_vector(m, 0x23, register_handler(m, [function](Machine&, Regs& r) {
                   r.set_carry(function != nullptr && function() == 0);
               }));
    m.watches_host_break = true;
    catch_host_break();
}

} // namespace dos
