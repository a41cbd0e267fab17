// Current drive and free space.
#include "dos/dos_disk.h"

#include "dos/critical_error.h"

namespace dos {

void dos_get_drive(Machine& m, Regs& r) {
    r.set_al(m.current_drive);
}

void dos_free_space(Machine& m, Regs& r) {
    const uint8_t drive = r.dl() == 0 ? m.current_drive : static_cast<uint8_t>(r.dl() - 1);
    DiskSpace space;
    if (drive >= m.drives.size() || !m.drives[drive].drive ||
        run_on_drive(m, drive, false, DiskArea::fat,
                     [&](Drive& d) { return d.disk_space(space); }) != 0) {
        // No carry here: DOS reports a bad drive (and a failed one) in AX alone.
        r.ax = 0xFFFF;
        return;
    }
    r.ax = space.sectors_per_cluster;
    r.bx = space.free_clusters;
    r.cx = space.bytes_per_sector;
    r.dx = space.total_clusters;
}

} // namespace dos
