// Fuzz target: the KIROS session loader (kiros/session.h) and the services that change a
// loaded session (kiros/services.h).
// Input: a session record's bytes, then calls of 8 bytes each (BX, CX, DX, SI) served in order
// on the state loaded from the record, or on a fresh session when the record is refused.
// Holds: only bytes of exactly a record's size may load, and only for the owner recorded in
// them; a loaded state is stored back to the very same bytes; whatever the services do to a
// state, it is stored as bytes that load back to it, for its owner only; the screen renders
// as 25 lines of valid UTF-8.
#include "fuzz_support.h"

#include "kiros/render.h"
#include "kiros/session.h"

#include <algorithm>

namespace {

constexpr std::uint32_t owner = 1000;

bool same_state(const kiros::State& a, const kiros::State& b) {
    return a.chinese == b.chinese &&
           std::equal(a.screen.cells.begin(), a.screen.cells.end(), b.screen.cells.begin(),
                      [](const kiros::Cell& x, const kiros::Cell& y) {
                          return x.ch == y.ch && x.attr == y.attr && x.half == y.half;
                      });
}

bool valid_utf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        const size_t length = lead < 0x80                   ? 1
                              : lead >= 0xC2 && lead < 0xE0 ? 2
                              : lead >= 0xE0 && lead < 0xF0 ? 3
                              : lead >= 0xF0 && lead < 0xF5 ? 4
                                                            : 0;
        if (length == 0 || i + length > s.size()) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

void check_render(const kiros::State& state) {
    for (const auto mode : {kiros::RenderMode::plain, kiros::RenderMode::ansi}) {
        const std::string text = kiros::render(state, mode);
        FUZZ_CHECK(std::count(text.begin(), text.end(), '\n') == kiros::screen_rows);
        FUZZ_CHECK(valid_utf8(text));
    }
}

void check_stored(const kiros::State& state) {
    const kiros::SessionBytes bytes = kiros::store_session(state, owner);
    const std::optional<kiros::State> back = kiros::load_session(bytes, owner);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(same_state(*back, state));
    FUZZ_CHECK(!kiros::load_session(bytes, owner + 1).has_value());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> all(data, size);
    if (size != sizeof(kiros::SessionRecord)) {
        FUZZ_CHECK(!kiros::load_session(all, owner).has_value());
    }
    fuzz::Bytes in(data, size);
    const std::span<const uint8_t> record = in.take(sizeof(kiros::SessionRecord));
    std::optional<kiros::State> loaded = kiros::load_session(record, owner);
    kiros::State state;
    if (loaded) {
        const kiros::SessionBytes again = kiros::store_session(*loaded, owner);
        FUZZ_CHECK(std::equal(again.begin(), again.end(), record.begin(), record.end()));
        FUZZ_CHECK(!kiros::load_session(record, owner + 1).has_value());
        state = *loaded;
        check_render(state);
    }
    for (int calls = 0; in.size() >= 8 && calls < 256; ++calls) {
        kiros::Regs r;
        r.ax = kiros::multiplex_ax;
        r.bx = static_cast<uint16_t>(in.word() % 9);
        r.cx = in.word();
        r.dx = in.word();
        r.si = in.word();
        kiros::serve(r, state);
        check_stored(state);
    }
    check_render(state);
    return 0;
}
