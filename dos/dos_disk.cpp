// Current drive, free space and deleting a file.
#include "dos/dos_disk.h"

#include "dos/critical_error.h"
#include "dos/dos_services.h"
#include "dos/drives.h"
#include "dos/errors.h"
#include "dos/memory.h"
#include "dos/names.h"

#include <optional>
#include <string>
#include <vector>

namespace dos {

// Turns register arguments into work on a mounted drive and puts the outcome back into registers.
// Free space and deletion hand their drive operation to run_on_drive as a callback and act on the
// code it returns, while the current-drive query needs only the machine's state.
void dos_get_drive(Machine& m, Regs& r) {
    r.set_al(m.current_drive);
}

void dos_free_space(Machine& m, Regs& r) {
    // DL counts from 1 and the drive table from 0: DL = 3 gives index 2, drive C:.
    const uint8_t drive = r.dl() == 0 ? m.current_drive : static_cast<uint8_t>(r.dl() - 1);
    DiskSpace space;
    // The range test comes first because it guards the table index: DL = FFh gives 254.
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

void dos_delete_file(Machine& m, Regs& r) {
    const std::optional<std::string> text = read_string(m, FarPtr{r.ds, r.dx}, max_path_bytes);
    ResolvedPath path;
    const uint16_t error = text ? resolve_path(m, *text, path) : error_path_not_found;
    if (error != error_none) {
        dos_fail(r, error);
        return;
    }
    if (path.name.empty() || has_wildcards(path.name)) {
        dos_fail(r, error_file_not_found);
        return;
    }
    // A device's name names the device in every directory, never a file there.
    if (device_name(path.name)) {
        dos_fail(r, error_access_denied);
        return;
    }
    std::vector<std::string> parts = path.dir;
    parts.push_back(path.name);
    const uint16_t result = run_on_drive(m, path.drive, true, DiskArea::directory,
                                         [&](Drive& d) { return d.remove_file(parts); });
    if (result != error_none) {
        dos_fail(r, result);
        return;
    }
    dos_ok(r);
}

} // namespace dos
