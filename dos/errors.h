// DOS error codes as INT 21h returns them in AX with the carry flag set, and the attribute bits
// of directory entries.
#pragma once

#include <cstdint>

namespace dos {

constexpr uint16_t error_none = 0;
constexpr uint16_t error_invalid_function = 1;
constexpr uint16_t error_file_not_found = 2;
constexpr uint16_t error_path_not_found = 3;
constexpr uint16_t error_access_denied = 5;
constexpr uint16_t error_invalid_drive = 15;
constexpr uint16_t error_no_more_files = 18;
// 19 … 31 are the critical errors (the INT 24h error code plus 19).
constexpr uint16_t error_write_protected = 19;
constexpr uint16_t error_drive_not_ready = 21;
constexpr uint16_t error_general_failure = 31;
constexpr uint16_t error_fail_on_int24 = 83;

constexpr bool is_critical_error(uint16_t error) {
    return error >= 19 && error <= 31;
}

constexpr uint8_t attr_read_only = 0x01;
constexpr uint8_t attr_hidden = 0x02;
constexpr uint8_t attr_system = 0x04;
constexpr uint8_t attr_volume = 0x08;
constexpr uint8_t attr_directory = 0x10;
constexpr uint8_t attr_archive = 0x20;
constexpr uint8_t attr_device = 0x40; // what find first shows for a character device

} // namespace dos
