// The round trip's last check: the compiler compiles a source text in memory, and the file
// it gives is compared with the file the source came from.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lexdump {

// Empty when `source` compiles into exactly `file`; else what differs, one line.
std::string check_round_trip(std::string_view source, std::span<const std::uint8_t> file);

} // namespace lexdump
