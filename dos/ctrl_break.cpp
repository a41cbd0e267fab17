// The SIGINT catcher, break delivery through INT 23h and the run-time library's break hook.
#include "dos/ctrl_break.h"

#include "dos/interrupts.h"
#include "dos/module_state.h"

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

namespace {

// The hook of one machine: the function set last and where its handler stands.
struct BreakHook {
    BreakFunction function = nullptr;
    FarPtr handler{};
};

} // namespace

void set_break_hook(Machine& m, BreakFunction function) {
    BreakHook& hook = module_state<BreakHook>(m);
    hook.function = function;
    if (hook.handler.is_null()) {
        hook.handler = register_handler(m, [](Machine& mm, Regs& r) {
            const BreakFunction f = module_state<BreakHook>(mm).function;
            r.set_carry(f != nullptr && f(mm) == 0);
        });
    }
    set_vector(m, 0x23, hook.handler);
    m.watches_host_break = true;
    catch_host_break();
}

} // namespace dos
