// Bytes of a file shown in a message or a listing line: printable ASCII as it is,
// everything else as \xNN, so that a message stays one readable line.
#pragma once

#include <string>
#include <string_view>

namespace lexdump {

std::string shown(std::string_view bytes);

} // namespace lexdump
