// The SIGINT catcher behind Ctrl-Break.
#include "dos/ctrl_break.h"

#include <csignal>

namespace dos {

namespace {

volatile std::sig_atomic_t host_break_pending = 0;
bool catching = false;
struct sigaction previous {};

extern "C" void on_sigint(int) {
    host_break_pending = 1;
}

} // namespace

void catch_host_break() {
    if (catching)
        return;
    struct sigaction sa {};
    sa.sa_handler = on_sigint;
    sigemptyset(&sa.sa_mask);
    // Restart interrupted host calls: the break is acted on at the next DOS call.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, &previous);
    catching = true;
}

void release_host_break() {
    if (catching)
        sigaction(SIGINT, &previous, nullptr);
    catching = false;
    host_break_pending = 0;
}

bool take_host_break() {
    if (host_break_pending == 0)
        return false;
    host_break_pending = 0;
    return true;
}

} // namespace dos
