// The INT 2Fh handler: each KIROS call reads the session, serves the call and writes it back,
// so the next program of the session sees what this one drew.
#include "kiros/resident.h"

#include "kiros/services.h"
#include "kiros/session_file.h"

#include "dos/interrupts.h"

#include <cstdlib>
#include <memory>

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

} // namespace

bool install_kiros(dos::Machine& m, const std::string& session_path) {
    auto file = std::make_shared<SessionFile>();
    if (open_session(session_path, true, *file) != Reach::ok)
        return false;
    const dos::FarPtr previous = dos::get_vector(m, multiplex_interrupt);
    auto handler = [file, previous](dos::Machine& machine, dos::Regs& r) {
        Regs k = kiros_regs(r);
        // A session damaged since the boot is no longer believed: KIROS is gone.
        std::optional<State> state = is_kiros_call(k) ? read_session(*file) : std::nullopt;
        if (!state) {
            dos::call_handler(machine, previous, r);
            return;
        }
        serve(k, *state);
        write_session(*file, *state);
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
