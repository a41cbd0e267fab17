// The INT 2Fh handler: each KIROS call, under the session's call lock, reads the session,
// serves the call and writes back what it changed, so the next program of the session sees
// what this one drew.
#include "kiros/resident.h"

#include "kiros/services.h"
#include "kiros/session_file.h"

#include "dos/interrupts.h"

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace kiros {

namespace {

constexpr std::uint8_t multiplex_interrupt = 0x2F;

Regs kiros_regs(const dos::Regs& r) {
    return Regs{r.ax, r.bx, r.cx, r.dx, r.si, r.di};
}

void set_dos_regs(dos::Regs& r, const Regs& k) {
    r.ax = k.ax;
    r.bx = k.bx;
    r.cx = k.cx;
    r.dx = k.dx;
    r.si = k.si;
    r.di = k.di;
}

// The record as this machine last read or wrote it, and its state: a record read again with
// the very same bytes checks the same and is not loaded again.
struct Seen {
    SessionBytes bytes{};
    State state;
    bool valid = false;
};

// One call under the session's call lock: the record read, checked (unless it is what this
// machine saw last), the call served, and what it changed written back before the lock is let
// go. False, with nothing written, when the file is no longer a sound session.
bool serve_locked(const SessionFile& file, std::uint32_t owner, Seen& seen, Regs& k) {
    bool changes = changes_state(k.bx);
    CallLock lock(file, changes ? LockKind::exclusive : LockKind::shared);
    std::optional<SessionBytes> bytes = lock.held() ? read_record(file) : std::nullopt;
    if (!bytes) {
        seen.valid = false;
        return false;
    }
    if (!seen.valid || *bytes != seen.bytes) {
        std::optional<State> state = load_session(*bytes, owner);
        seen.valid = state.has_value();
        if (!state)
            return false;
        seen.bytes = *bytes;
        seen.state = *state;
    }
    serve(k, seen.state);
    if (changes) {
        SessionBytes now = store_session(seen.state, owner);
        seen.valid = write_changes(file, seen.bytes, now);
        seen.bytes = now;
    }
    return true;
}

} // namespace

bool install_kiros(dos::Machine& m, const std::string& session_path) {
    auto file = std::make_shared<SessionFile>();
    if (open_session(session_path, true, *file) != Reach::ok)
        return false;
    auto seen = std::make_shared<Seen>();
    const std::uint32_t owner = geteuid();
    const dos::FarPtr previous = dos::get_vector(m, multiplex_interrupt);
    auto handler = [file, seen, owner, previous](dos::Machine& machine, dos::Regs& r) {
        Regs k = kiros_regs(r);
        // A session damaged since the boot is no longer believed: KIROS is gone.
        if (!is_kiros_call(k) || !serve_locked(*file, owner, *seen, k)) {
            dos::call_handler(machine, previous, r);
            return;
        }
        set_dos_regs(r, k);
    };
    dos::set_vector(m, multiplex_interrupt, dos::register_handler(m, handler));
    return true;
}

bool load_kiros(dos::Machine& m) {
    const char* path = std::getenv(session_env);
    return path != nullptr && *path != '\0' && install_kiros(m, path);
}

} // namespace kiros
