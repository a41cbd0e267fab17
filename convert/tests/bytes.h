// Helpers for the converter tests: byte strings written in hexadecimal, and the chunk routines
// called the way the shell calls them.
#pragma once

#include "convert/routines.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace converttest {

// "A4 40 0A" as the three bytes it names.
std::string hex(std::string_view text);

// Bytes shown in hexadecimal, for failure messages.
std::string show(std::string_view bytes);

using chunk_routine = std::int16_t (*)(const char*, char*, std::int16_t);

struct chunk_result {
    std::string stored; // up to the NUL the routine wrote
    int dropped = 0;
};

// Runs a chunk routine on `chunk` (no NUL inside) with an area of `size` bytes.
chunk_result run_chunk(chunk_routine routine, const std::string& chunk, std::int16_t size);

// The routine's result for a chunk that fits an area of the largest size.
std::string convert_chunk(chunk_routine routine, const std::string& chunk);

inline std::span<const std::uint8_t> as_bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

} // namespace converttest
