// Removing held scratch files when a signal ends the program. The handler reads only the fixed
// record below and calls getpid, unlinkat, sigaction and raise, which may all be called from a
// signal handler; each slot's name is written before the slot is marked held, and the mark is
// cleared before the name changes again.
#include "host/scratch_signals.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace host {

namespace {

constexpr int caught[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE, SIGALRM,
                          SIGTERM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ};
constexpr int caught_count = static_cast<int>(std::size(caught));
constexpr int slot_count = 4;

struct Slot {
    std::atomic<bool> held = false;
    pid_t holder = 0; // a forked child does not remove its parent's files
    int dir_fd = -1;
    bool folder = false;
    char name[NAME_MAX + 1] = {};
};

// The whole state: the held files, and what the signals did before they were taken.
struct ScratchState {
    Slot slots[slot_count];
    std::mutex mutex; // over taking and giving back the signals
    int held = 0;
    bool taken[caught_count] = {};
    struct sigaction before[caught_count] = {};
    bool exit_hook = false;
};

constinit ScratchState state;

static_assert(std::atomic<bool>::is_always_lock_free);

// Files first, then the folders they may sit in.
void remove_held() {
    const pid_t self = getpid();
    for (const bool folders : {false, true})
        for (Slot& slot : state.slots)
            if (slot.held.load(std::memory_order_acquire) && slot.holder == self &&
                slot.folder == folders)
                unlinkat(slot.dir_fd, slot.name, folders ? AT_REMOVEDIR : 0);
}

void on_signal(int sig) {
    remove_held();
    struct sigaction fall {};
    fall.sa_handler = SIG_DFL;
    sigemptyset(&fall.sa_mask);
    sigaction(sig, &fall, nullptr);
    // Blocked until the handler returns; then it ends the program as it would have at first.
    raise(sig);
}

sigset_t caught_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : caught)
        sigaddset(&set, sig);
    return set;
}

// Takes every signal whose action is the default one; those ignored or caught are left alone.
void take_signals() {
    struct sigaction mine {};
    mine.sa_handler = on_signal;
    mine.sa_mask = caught_set();
    mine.sa_flags = SA_RESTART;
    for (int i = 0; i < caught_count; ++i) {
        struct sigaction now {};
        state.taken[i] = false;
        if (sigaction(caught[i], nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) != 0 ||
            now.sa_handler != SIG_DFL)
            continue;
        state.before[i] = now;
        state.taken[i] = sigaction(caught[i], &mine, nullptr) == 0;
    }
}

void give_back_signals() {
    for (int i = 0; i < caught_count; ++i) {
        if (state.taken[i])
            sigaction(caught[i], &state.before[i], nullptr);
        state.taken[i] = false;
    }
}

} // namespace

std::span<const int> scratch_signals() {
    return caught;
}

int hold_scratch(int dir_fd, const char* name, ScratchKind kind) {
    if (std::strlen(name) > NAME_MAX)
        return -1;
    std::lock_guard lock(state.mutex);
    for (int i = 0; i < slot_count; ++i) {
        Slot& slot = state.slots[i];
        if (slot.held.load(std::memory_order_relaxed))
            continue;
        slot.holder = getpid();
        slot.dir_fd = dir_fd;
        slot.folder = kind == ScratchKind::folder;
        std::strcpy(slot.name, name);
        slot.held.store(true, std::memory_order_release);
        if (state.held++ == 0)
            take_signals();
        if (!state.exit_hook)
            state.exit_hook = std::atexit(remove_held) == 0;
        return i;
    }
    return -1;
}

void release_scratch(int slot) {
    if (slot < 0 || slot >= slot_count)
        return;
    std::lock_guard lock(state.mutex);
    if (!state.slots[slot].held.exchange(false, std::memory_order_acq_rel))
        return;
    if (--state.held == 0)
        give_back_signals();
}

void reset_scratch_signals() {
    std::lock_guard lock(state.mutex);
    for (Slot& slot : state.slots)
        slot.held.store(false, std::memory_order_release);
    state.held = 0;
    give_back_signals();
}

ScratchSignalsBlocked::ScratchSignalsBlocked() {
    const sigset_t set = caught_set();
    pthread_sigmask(SIG_BLOCK, &set, &before_);
}

ScratchSignalsBlocked::~ScratchSignalsBlocked() {
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

} // namespace host
