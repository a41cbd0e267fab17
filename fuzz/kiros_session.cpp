// Fuzz target: the KIROS session loader (kiros/session.h) and the services that change a
// session (kiros/services.h).
// Input: a count n and n patches of 3 bytes (offset, 16 bits, and the byte put there), then
// calls of 8 bytes each (BX, CX, DX, SI). The calls are served on a fresh session; its stored
// bytes, patched, go to the loader. An input of exactly a record's size is also loaded as it is.
// Holds: only bytes of exactly a record's size may load, and only for the owner recorded in
// them; loaded bytes store back to the very same bytes; whatever the services do, the state is
// stored as bytes that load back to it, for its owner only; the screen renders as 25 lines of
// valid UTF-8, and in ASCII and GB18030 as 25 lines of one byte per column up to the row's last
// cell that is not blank (printable bytes only, in ASCII).
#include "fuzz/fuzz_support.h"

#include "kiros/render.h"
#include "kiros/session.h"

#include <algorithm>
#include <vector>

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

// The columns a row shows as plain text: up to its last cell that is not a blank.
size_t shown_columns(const kiros::State& state, int row) {
    int end = kiros::screen_cols;
    while (end > 0) {
        const kiros::Cell& c = kiros::cell_at(state.screen, row, end - 1);
        if (c.half != kiros::Half::single || (c.ch != ' ' && c.ch != 0)) {
            break;
        }
        --end;
    }
    return static_cast<size_t>(end);
}

void check_render(const kiros::State& state) {
    for (const auto mode : {kiros::RenderMode::plain, kiros::RenderMode::ansi}) {
        const std::string text = kiros::render(state, mode);
        FUZZ_CHECK(std::count(text.begin(), text.end(), '\n') == kiros::screen_rows);
        FUZZ_CHECK(valid_utf8(text));
    }
    for (const char* codeset : {"ANSI_X3.4-1968", "GB18030"}) {
        const std::string text = kiros::render(state, kiros::RenderMode::plain, codeset);
        size_t at = 0;
        for (int row = 0; row < kiros::screen_rows; ++row) {
            const size_t end = text.find('\n', at);
            FUZZ_CHECK(end != std::string::npos);
            FUZZ_CHECK(end - at == shown_columns(state, row));
            if (codeset[0] == 'A') {
                FUZZ_CHECK(std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at),
                                       text.begin() + static_cast<std::ptrdiff_t>(end),
                                       [](char c) { return c >= 0x20 && c < 0x7F; }));
            }
            at = end + 1;
        }
        FUZZ_CHECK(at == text.size());
    }
}

void check_stored(const kiros::State& state) {
    const kiros::SessionBytes bytes = kiros::store_session(state, owner);
    const std::optional<kiros::State> back = kiros::load_session(bytes, owner);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(same_state(*back, state));
    FUZZ_CHECK(!kiros::load_session(bytes, owner + 1).has_value());
}

// Loads bytes; when they load, they must be what the loaded state stores. Gives whether they
// loaded.
bool check_loaded(std::span<const uint8_t> bytes) {
    const std::optional<kiros::State> loaded = kiros::load_session(bytes, owner);
    if (bytes.size() != sizeof(kiros::SessionRecord)) {
        FUZZ_CHECK(!loaded.has_value());
    }
    if (!loaded) {
        return false;
    }
    const kiros::SessionBytes again = kiros::store_session(*loaded, owner);
    FUZZ_CHECK(std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()));
    FUZZ_CHECK(!kiros::load_session(bytes, owner + 1).has_value());
    check_render(*loaded);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check_loaded(std::span<const uint8_t>(data, size));
    fuzz::Bytes in(data, size);
    struct Patch {
        uint16_t at;
        uint8_t value;
    };
    std::vector<Patch> patches(in.byte());
    for (Patch& p : patches) {
        p.at = static_cast<uint16_t>(in.word() % sizeof(kiros::SessionRecord));
        p.value = in.byte();
    }
    kiros::State state;
    for (int calls = 0; in.size() >= 8 && calls < 256; ++calls) {
        kiros::Regs r;
        r.ax = kiros::multiplex_ax;
        r.bx = static_cast<uint16_t>(in.word() % 9);
        r.cx = in.word();
        r.dx = in.word();
        r.si = in.word();
        kiros::serve(r, state);
    }
    check_stored(state);
    kiros::SessionBytes bytes = kiros::store_session(state, owner);
    for (const Patch& p : patches) {
        bytes[p.at] = p.value;
    }
    if (!check_loaded(bytes)) {
        FUZZ_CHECK(!patches.empty());
        check_render(state);
    }
    return 0;
}
