// Scratch files that a signal does not leave behind. While a program holds a named scratch file
// (a new file that is to replace an output), a signal that would end the program first removes
// the file and then ends the program as the signal does by default, so the shell still sees
// 128 + n. The signals are those a terminal, a pipe, `kill`, a timer or a resource limit send:
// SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGXCPU and SIGXFSZ.
// A signal the program ignores, or catches itself, is left as it is. A normal exit removes a
// held file too. SIGKILL cannot be caught: only a file without a name is safe from it.
#pragma once

#include <csignal>
#include <span>

namespace host {

// The signals that remove a held scratch file before they end the program.
std::span<const int> scratch_signals();

// What a held name is: a file, or a folder that is removed once the files held in it are.
enum class ScratchKind : unsigned char { file, folder };

// Holds the file (or folder) `name` of the folder open on `dir_fd` as one to remove should a
// signal end the program; `dir_fd` must stay open while it is held. The slot to let go of it by,
// or -1 when the name is longer than a file name may be or every slot is taken (a signal then
// leaves the file).
int hold_scratch(int dir_fd, const char* name, ScratchKind kind = ScratchKind::file);

// Lets go of the file held in `slot` (it is gone, or has taken the output's place); -1 is
// ignored. Once nothing is held, the signals are as they were before the first was held.
void release_scratch(int slot);

// Lets go of every held file and gives the signals back what they had, as at the start (for
// tests).
void reset_scratch_signals();

// A hold as a value: the name is let go of when the hold goes (or is released), never removed by
// it. Made under ScratchSignalsBlocked right after the file, so that no signal falls between.
class ScratchHold {
  public:
    ScratchHold() = default;
    ScratchHold(int dir_fd, const char* name, ScratchKind kind = ScratchKind::file)
        : slot_(hold_scratch(dir_fd, name, kind)) {}
    ~ScratchHold() { release(); }
    ScratchHold(ScratchHold&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
    ScratchHold& operator=(ScratchHold&& other) noexcept {
        if (this != &other) {
            release();
            slot_ = other.slot_;
            other.slot_ = -1;
        }
        return *this;
    }
    ScratchHold(const ScratchHold&) = delete;
    ScratchHold& operator=(const ScratchHold&) = delete;

    void release() {
        release_scratch(slot_);
        slot_ = -1;
    }

  private:
    int slot_ = -1;
};

// The signals held off in the calling thread while it lives, so that a step which makes or names
// a scratch file and holds it is not cut in two; a signal that comes meanwhile is acted on after.
class ScratchSignalsBlocked {
  public:
    ScratchSignalsBlocked();
    ~ScratchSignalsBlocked();
    ScratchSignalsBlocked(const ScratchSignalsBlocked&) = delete;
    ScratchSignalsBlocked& operator=(const ScratchSignalsBlocked&) = delete;

  private:
    sigset_t before_;
};

} // namespace host
