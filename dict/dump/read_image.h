// The dictionary reader: the bytes of a file into its checked in-memory form. Every header
// field, offset and length is checked before it is used; nothing is read outside `file`.
#pragma once

#include "dict/dump/image.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace lexdump {

// The largest file the compiler writes: the plain layout with 15000 entries and a full
// data area.
inline constexpr std::size_t kMaxFileSize = 48 + 32 + 2 * 15000 + 65520;

struct ReadResult {
    bool ok = false;
    Dictionary dict;
    std::string error; // when not ok: what is wrong, one line without its end
};

// Reads a plain-layout dictionary, a two-letter-layout dictionary or a direct-translation
// table. A truncated, damaged or foreign file gives `ok` false and the first fault found.
ReadResult read_dictionary(std::span<const std::uint8_t> file);

} // namespace lexdump
