// The session file's layout, and turning its bytes into the service state and back.
// Loading is a pure function over bytes: anything damaged or foreign gives no state.
#pragma once

#include "kiros/services.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace kiros {

constexpr std::array<char, 8> session_magic{'K', 'I', 'R', 'O', 'S', 'S', 'E', 'S'};
constexpr std::uint16_t session_version = 1;

#pragma pack(push, 1)
struct SessionCell {
    std::uint8_t ch;
    std::uint8_t attr;
    std::uint8_t half; // Half
};

// Little-endian, packed; written and read whole.
struct SessionRecord {
    std::array<char, 8> magic;
    std::uint16_t version;
    std::uint16_t reserved;                // 0
    std::uint32_t size;                    // sizeof(SessionRecord)
    std::uint32_t owner;                   // user id of the user who started the session
    std::uint8_t chinese;                  // 0 or 1
    std::array<std::uint8_t, 3> reserved2; // 0
    std::array<SessionCell, screen_rows * screen_cols> cells;
};
#pragma pack(pop)

static_assert(sizeof(SessionCell) == 3);
static_assert(sizeof(SessionRecord) == 24 + 3 * screen_rows * screen_cols);

using SessionBytes = std::array<std::uint8_t, sizeof(SessionRecord)>;

// The state of a session that `owner` may use, or nothing when the bytes are not one.
std::optional<State> load_session(std::span<const std::uint8_t> bytes, std::uint32_t owner);

SessionBytes store_session(const State& state, std::uint32_t owner);

} // namespace kiros
