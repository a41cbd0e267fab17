// Drive table, current drive and directories, path resolution.
#include "dos/drives.h"

#include "dos/errors.h"
#include "dos/host_drive.h"
#include "dos/path.h"

namespace dos {

namespace {

// Either case gives the same number, so 'c' and 'C' are both 2; a character that is no letter
// gives -1.
int drive_number(char letter) {
    if (letter >= 'a' && letter <= 'z') {
        return letter - 'a';
    }
    if (letter >= 'A' && letter <= 'Z') {
        return letter - 'A';
    }
    return -1;
}

// Null only for a non-letter, tested before the cast would turn -1 into a huge index. The slot
// returned may hold no drive.
DriveSlot* slot(Machine& m, char letter) {
    const int n = drive_number(letter);
    return n < 0 ? nullptr : &m.drives[static_cast<size_t>(n)];
}

} // namespace

void mount(Machine& m, char letter, std::unique_ptr<Drive> drive) {
    if (DriveSlot* s = slot(m, letter)) {
        s->drive = std::move(drive);
        s->current_dir.clear();
        // The find functions mix this serial into their record's check word, so a search begun
        // before the change is refused by find next.
        s->mount_serial = ++m.mounts;
    }
}

void mount_host_folder(Machine& m, char letter, const std::string& host_folder) {
    mount(m, letter, std::make_unique<HostDrive>(host_folder));
}

void unmount(Machine& m, char letter) {
    // Going through mount also clears the directory and raises the serial; m.current_drive stays,
    // even if it names this drive.
    mount(m, letter, nullptr);
}

Drive* drive_at(Machine& m, uint8_t drive) {
    return drive < m.drives.size() ? m.drives[drive].drive.get() : nullptr;
}

bool set_current_drive(Machine& m, char letter) {
    const DriveSlot* s = slot(m, letter);
    if (s == nullptr || !s->drive) {
        return false;
    }
    m.current_drive = static_cast<uint8_t>(drive_number(letter));
    return true;
}

void set_current_dir(Machine& m, char letter, std::vector<std::string> parts) {
    if (DriveSlot* s = slot(m, letter)) {
        // Stored even while no drive is mounted, but a later mount clears it, so mount first.
        s->current_dir = std::move(parts);
    }
}

uint16_t resolve_path(Machine& m, std::string_view text, ResolvedPath& out) {
    const std::optional<DosPath> path = parse_dos_path(text);
    if (!path) {
        return error_path_not_found;
    }
    const uint8_t drive = path->drive < 0 ? m.current_drive : static_cast<uint8_t>(path->drive);
    // This also bounds the index used below.
    if (drive_at(m, drive) == nullptr) {
        return error_path_not_found;
    }
    std::optional<PathTarget> target = path_target(m.drives[drive].current_dir, *path);
    if (!target) {
        return error_path_not_found; // ".." above the root
    }
    // out is written only on success.
    out.drive = drive;
    out.dir = std::move(target->dir);
    out.name = std::move(target->name);
    return error_none;
}

} // namespace dos
