// Free space of a host folder in the terms DOS function 36h reports it.
#pragma once

#include <cstdint>
#include <string>

namespace dos {

struct DiskSpace {
    std::uint16_t sectors_per_cluster = 0;
    std::uint16_t available_clusters = 0;
    std::uint16_t bytes_per_sector = 0;
    std::uint16_t total_clusters = 0;
};

// 512-byte sectors, clusters of at most 64 sectors, at most 65535 clusters: so a large host
// disk reads as just under 2 GiB, as DOS reports large disks, and the free bytes still fit a
// signed 32-bit value.
DiskSpace disk_space_from_bytes(std::uint64_t total_bytes, std::uint64_t free_bytes);

// The host's figures for the file system holding path; false when it cannot be asked.
bool host_disk_bytes(const std::string& path, std::uint64_t& total_bytes, std::uint64_t& free_bytes,
                     int& error_number);

} // namespace dos
