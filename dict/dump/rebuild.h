// The round trip's last check: the compiler's own routines, run in this process, compile a
// source text, and the file they write is compared with the file it came from.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lexdump {

struct Compiled {
    bool ok = false;                 // a file was written
    std::vector<std::uint8_t> bytes; // the file
    std::string messages;            // what the compiler printed, report and errors
    std::string trouble;             // why the compiler could not be run at all
};

// Compiles `source` as lexforge would, into a temporary file that is removed afterwards.
// Resets the compiler's state before and after.
Compiled compile_source(std::string_view source);

// Empty when `source` compiles into exactly `file`; else what differs, one line.
std::string check_round_trip(std::string_view source, std::span<const std::uint8_t> file);

} // namespace lexdump
