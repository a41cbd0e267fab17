// Session bytes: every field is checked before any of it is believed.
#include "kiros/session.h"

#include <bit>
#include <cstring>

namespace kiros {

// Converts between a session record's raw bytes and the State that calls work on. load_session
// builds a State only once the size, header fields and cell pairs pass; store_session fills the
// same layout from a State. Both copy the packed struct with memcpy, so host byte order becomes
// the file's.
static_assert(std::endian::native == std::endian::little,
              "the session layout is stored in host order");

namespace {

// Every lead has its trail right after it on the same row, and every trail its lead.
bool pairs_ok(const SessionRecord& r) {
    for (int row = 0; row < screen_rows; ++row) {
        const SessionCell* line = &r.cells[static_cast<std::size_t>(row * screen_cols)];
        for (int col = 0; col < screen_cols; ++col) {
            auto half = static_cast<Half>(line[col].half);
            if (half == Half::single)
                continue;
            // A trail met here has no lead, since a good pair's trail is skipped below; half
            // values above 2 fail too. A lead in column 79 is refused before line[80], outside
            // this row, is read.
            if (half != Half::lead || col + 1 >= screen_cols ||
                static_cast<Half>(line[col + 1].half) != Half::trail)
                return false;
            ++col;
        }
    }
    return true;
}

} // namespace

std::optional<State> load_session(std::span<const std::uint8_t> bytes, std::uint32_t owner) {
    // Must come before the memcpy, which reads sizeof r bytes however short the span is.
    if (bytes.size() != sizeof(SessionRecord))
        return std::nullopt;
    SessionRecord r;
    std::memcpy(&r, bytes.data(), sizeof r);
    if (r.magic != session_magic || r.version != session_version || r.reserved != 0 ||
        r.size != sizeof(SessionRecord) || r.owner != owner || r.chinese > 1 ||
        r.reserved2 != std::array<std::uint8_t, 3>{} || !pairs_ok(r))
        return std::nullopt;
    State s;
    s.chinese = r.chinese != 0;
    for (std::size_t i = 0; i < s.screen.cells.size(); ++i)
        s.screen.cells[i] =
            Cell{r.cells[i].ch, r.cells[i].attr, static_cast<Half>(r.cells[i].half)};
    return s;
}

SessionBytes store_session(const State& state, std::uint32_t owner) {
    // Zeroing leaves both reserved fields 0, as load_session requires.
    SessionRecord r{};
    r.magic = session_magic;
    r.version = session_version;
    r.size = sizeof(SessionRecord);
    r.owner = owner;
    r.chinese = state.chinese ? 1 : 0;
    for (std::size_t i = 0; i < r.cells.size(); ++i) {
        const Cell& c = state.screen.cells[i];
        r.cells[i] = SessionCell{c.ch, c.attr, static_cast<std::uint8_t>(c.half)};
    }
    SessionBytes bytes;
    std::memcpy(bytes.data(), &r, sizeof r);
    return bytes;
}

} // namespace kiros
