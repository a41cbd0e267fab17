// Free space of a host folder in DOS's 16-bit cluster terms.
#include "dos/host_disk_space.h"

#include <algorithm>
#include <cerrno>
#include <sys/statvfs.h>

namespace dos {

namespace {

constexpr uint64_t sector_bytes = 512;
constexpr uint64_t max_sectors_per_cluster = 64;
constexpr uint64_t max_clusters = 0xFFFF;

} // namespace

DiskSpace disk_space_from_bytes(uint64_t total_bytes, uint64_t free_bytes) {
    free_bytes = std::min(free_bytes, total_bytes);
    uint64_t spc = 1;
    // Doubles the cluster until the count fits 16 bits or 64 sectors is reached: 1 GiB still gives
    // 65536 clusters at 32 sectors, one too many, so it ends at 64 with 32768.
    while (spc < max_sectors_per_cluster && total_bytes / (sector_bytes * spc) > max_clusters) {
        spc *= 2;
    }
    const uint64_t cluster_bytes = sector_bytes * spc;
    // At 64 sectors the count can still be too large; without this cap the cast below would wrap
    // it.
    const uint64_t total = std::min(total_bytes / cluster_bytes, max_clusters);
    DiskSpace d;
    d.sectors_per_cluster = static_cast<uint16_t>(spc);
    d.bytes_per_sector = static_cast<uint16_t>(sector_bytes);
    d.total_clusters = static_cast<uint16_t>(total);
    d.free_clusters = static_cast<uint16_t>(std::min(free_bytes / cluster_bytes, total));
    return d;
}

int host_disk_bytes(const std::string& path, uint64_t& total_bytes, uint64_t& free_bytes) {
    struct statvfs s {};
    // On failure both outputs keep their old values.
    if (statvfs(path.c_str(), &s) != 0) {
        return errno;
    }
    // statvfs counts blocks in f_frsize units; f_bsize stands in when that is zero.
    const uint64_t unit = s.f_frsize != 0 ? s.f_frsize : s.f_bsize;
    total_bytes = static_cast<uint64_t>(s.f_blocks) * unit;
    // f_bavail leaves out blocks reserved for privileged users, unlike f_bfree.
    free_bytes = static_cast<uint64_t>(s.f_bavail) * unit;
    return 0;
}

} // namespace dos
