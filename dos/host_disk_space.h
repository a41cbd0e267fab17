// Free space of a host folder in the terms DOS function 36h reports it.
#pragma once

#include "dos/drive.h"

#include <cstdint>
#include <string>

namespace dos {

// 512-byte sectors, clusters of at most 64 sectors, at most 65535 clusters: so a large host
// disk reads as just under 2 GiB, as DOS reports large disks, and the free bytes still fit a
// signed 32-bit value.
DiskSpace disk_space_from_bytes(uint64_t total_bytes, uint64_t free_bytes);

// The host's figures for the file system holding path: 0, or the host's errno.
int host_disk_bytes(const std::string& path, uint64_t& total_bytes, uint64_t& free_bytes);

} // namespace dos
