// INT 21h find first / find next over the machine's drives.
#include "dos/find.h"

#include "dos/critical_error.h"
#include "dos/dos_clock.h"
#include "dos/dos_services.h"
#include "dos/drives.h"
#include "dos/errors.h"
#include "dos/find_record.h"
#include "dos/memory.h"
#include "dos/names.h"

#include <algorithm>
#include <array>
#include <optional>

namespace dos {

namespace {

namespace fr = find_record;

// What bytes 0-20 of the record hold.
struct Search {
    uint8_t drive = 0; // 0 = A:
    FcbName pattern{};
    uint8_t attr = 0;
    uint32_t dir = 0;      // number of the directory's entry list
    uint32_t position = 0; // place to look at next
};

using State = std::array<uint8_t, fr::state_bytes>;

void put_le(std::span<uint8_t> b, uint32_t at, uint32_t bytes, uint32_t v) {
    for (uint32_t i = 0; i < bytes; ++i) {
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

uint32_t get_le(std::span<const uint8_t> b, uint32_t at, uint32_t bytes) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < bytes; ++i) {
        v |= uint32_t{b[at + i]} << (8 * i);
    }
    return v;
}

// CRC-16 (CCITT) of the state before the check and of the drive's mount: any change within
// two neighbouring bytes of the record is caught, and most others.
constexpr std::array<uint16_t, 256> crc_table = [] {
    std::array<uint16_t, 256> table{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint16_t crc = static_cast<uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<uint16_t>((crc & 0x8000) != 0 ? crc << 1 ^ 0x1021 : crc << 1);
        }
        table[byte] = crc;
    }
    return table;
}();

uint16_t check_word(std::span<const uint8_t> state, uint32_t mount_serial) {
    uint16_t crc = 0xFFFF;
    const auto mix = [&crc](uint8_t byte) {
        crc = static_cast<uint16_t>(crc << 8 ^ crc_table[(crc >> 8 ^ byte) & 0xFF]);
    };
    for (uint32_t i = 0; i < fr::state_check; ++i) {
        mix(state[i]);
    }
    for (uint32_t i = 0; i < 4; ++i) {
        mix(static_cast<uint8_t>(mount_serial >> (8 * i)));
    }
    return crc;
}

State state_of(const Machine& m, const Search& s) {
    State b{};
    b[fr::state_drive] = static_cast<uint8_t>(s.drive + 1);
    std::copy(s.pattern.begin(), s.pattern.end(), b.begin() + fr::state_pattern);
    b[fr::state_attr] = s.attr;
    put_le(b, fr::state_dir, 3, s.dir);
    put_le(b, fr::state_position, 3, s.position);
    put_le(b, fr::state_check, 2, check_word(b, m.drives[s.drive].mount_serial));
    return b;
}

// The search the record in the DTA holds, or nullopt when it is not one this machine wrote
// for a drive mounted now.
std::optional<Search> search_in_dta(Machine& m) {
    State b{};
    read_bytes(m, m.dta, b);
    if (b[fr::state_drive] == 0 || b[fr::state_drive] > m.drives.size()) {
        return std::nullopt;
    }
    Search s;
    s.drive = static_cast<uint8_t>(b[fr::state_drive] - 1);
    const DriveSlot& slot = m.drives[s.drive];
    if (!slot.drive || get_le(b, fr::state_check, 2) != check_word(b, slot.mount_serial)) {
        return std::nullopt;
    }
    std::copy_n(b.begin() + fr::state_pattern, s.pattern.size(), s.pattern.begin());
    s.attr = b[fr::state_attr];
    s.dir = get_le(b, fr::state_dir, 3);
    s.position = get_le(b, fr::state_position, 3);
    return s;
}

// Writes the entry found into the DTA, with the state to go on after it.
void write_record(Machine& m, const Search& s, const DirEntry& e) {
    std::array<uint8_t, fr::size_bytes> b{};
    const State state = state_of(m, s);
    std::copy(state.begin(), state.end(), b.begin());
    b[fr::attr] = e.attr;
    put_le(b, fr::time, 2, e.dos_time);
    put_le(b, fr::date, 2, e.dos_date);
    put_le(b, fr::size, 4, e.size_bytes);
    std::copy_n(e.name.begin(), std::min<size_t>(e.name.size(), fr::name_bytes - 1),
                b.begin() + fr::name);
    write_bytes(m, m.dta, b);
}

bool label_only(uint8_t attr) {
    return attr == attr_volume;
}

// The volume label as a directory entry ("MYDISK" or "MYDISK12.3"), when the search asks for
// it here and its pattern matches.
std::optional<DirEntry> label_for(const Drive& drive, const ResolvedPath& path, const Search& s,
                                  bool has_pattern) {
    if ((s.attr & attr_volume) == 0 || !path.dir.empty() || !has_pattern ||
        drive.volume_label.empty()) {
        return std::nullopt;
    }
    FcbName label;
    label.fill(' ');
    std::copy_n(drive.volume_label.begin(), std::min<size_t>(drive.volume_label.size(), 11),
                label.begin());
    if (!fcb_match(s.pattern, label)) {
        return std::nullopt;
    }
    DirEntry e;
    e.name = from_fcb(label);
    e.attr = attr_volume;
    return e;
}

bool admitted(const Search& s, const DirEntry& e) {
    const std::optional<FcbName> name = to_fcb(e.name);
    return name && fcb_match(s.pattern, *name) && search_admits(s.attr, e.attr);
}

// The next entry of the search's list from its place on, brought up to date first; 18 at the
// end of the list.
uint16_t next_match(Drive& d, Search& s, DirEntry& found) {
    if (label_only(s.attr)) {
        return error_no_more_files;
    }
    for (;;) {
        const std::span<const DirSlot> slots = d.entries(s.dir);
        if (s.position >= slots.size() || s.position + 1 >= fr::state_field_limit) {
            return error_no_more_files;
        }
        const uint32_t at = s.position++;
        if (slots[at].deleted || !admitted(s, slots[at].entry)) {
            continue;
        }
        const uint16_t error = d.refresh_entry(s.dir, at);
        if (is_critical_error(error)) {
            return error;
        }
        // Gone meanwhile, or changed into what the search does not admit (a place keeps its
        // name, so its attribute alone can have changed).
        const DirEntry& e = d.entries(s.dir)[at].entry;
        if (error == error_none && search_admits(s.attr, e.attr)) {
            found = e;
            return error_none;
        }
    }
}

// A character device as find first shows it in every existing directory: its name, attribute
// 40h, size 0, the time now. The search ends with it.
uint16_t device_match(const Machine& m, Drive& d, const ResolvedPath& path,
                      const std::string& device, Search& s, DirEntry& found) {
    if (const uint16_t error = d.check_dir(path.dir)) {
        return error;
    }
    s.pattern = to_fcb(device).value_or(FcbName{});
    s.position = fr::state_field_limit - 1;
    const LocalClock now = machine_clock(m);
    const int years = std::clamp(now.year - 1980, 0, 127);
    found = DirEntry{};
    found.name = device;
    found.attr = attr_device;
    found.dos_time = static_cast<uint16_t>(now.hour << 11 | now.minute << 5 | now.second / 2);
    found.dos_date = static_cast<uint16_t>(years << 9 | now.month << 5 | now.day);
    return error_none;
}

uint16_t first_match(const Machine& m, Drive& d, const ResolvedPath& path, Search& s,
                     DirEntry& found) {
    if (const std::optional<std::string> device = device_name(path.name);
        device && !label_only(s.attr)) {
        return device_match(m, d, path, *device, s, found);
    }
    const std::optional<FcbName> pattern = to_fcb(path.name);
    if (pattern) {
        s.pattern = *pattern;
    }
    const std::optional<DirEntry> label = label_for(d, path, s, pattern.has_value());
    const bool wild = has_wildcards(path.name);
    if (label_only(s.attr) || wild || label) {
        if (const uint16_t error = d.list_dir(path.dir, s.dir)) {
            return error;
        }
        s.position = 0;
        if (label) {
            found = *label;
            return error_none;
        }
        if (label_only(s.attr) || !pattern) {
            return error_no_more_files;
        }
        if (wild) {
            return next_match(d, s, found);
        }
    }
    // One name: the entry it names, by its exact host name or its DOS name.
    uint32_t position = 0;
    const uint16_t error = d.locate(path.dir, path.name, s.dir, position);
    if (error == error_file_not_found) {
        return error_no_more_files;
    }
    if (error != error_none) {
        return error;
    }
    const DirEntry& e = d.entries(s.dir)[position].entry;
    s.pattern = to_fcb(e.name).value_or(FcbName{});
    s.position = position + 1;
    if (!search_admits(s.attr, e.attr) || position + 1 >= fr::state_field_limit) {
        return error_no_more_files;
    }
    found = e;
    return error_none;
}

} // namespace

bool search_admits(uint8_t search, uint8_t entry) {
    if ((entry & attr_volume) != 0) {
        return false;
    }
    const uint8_t special = attr_hidden | attr_system | attr_directory;
    return (entry & special & ~search) == 0;
}

void dos_find_first(Machine& m, Regs& r) {
    const std::optional<std::string> text = read_string(m, FarPtr{r.ds, r.dx}, max_path_bytes);
    ResolvedPath path;
    uint16_t error = text ? resolve_path(m, *text, path) : error_path_not_found;
    if (error == error_none && path.name.empty()) {
        error = error_path_not_found;
    }
    if (error != error_none) {
        dos_fail(r, error);
        return;
    }
    Search s;
    DirEntry found;
    // A disk failure goes to the critical-error handler; a retry starts afresh.
    error = run_on_drive(m, path.drive, false, DiskArea::directory, [&](Drive& d) {
        s = Search{};
        s.drive = path.drive;
        s.attr = r.cl();
        return first_match(m, d, path, s, found);
    });
    if (error != error_none) {
        dos_fail(r, error);
        return;
    }
    write_record(m, s, found);
    r.ax = 0;
    dos_ok(r);
}

void dos_find_next(Machine& m, Regs& r) {
    const std::optional<Search> begun = search_in_dta(m);
    if (!begun) {
        dos_fail(r, error_no_more_files);
        return;
    }
    Search s;
    DirEntry found;
    const uint16_t error = run_on_drive(m, begun->drive, false, DiskArea::directory, [&](Drive& d) {
        s = *begun;
        return next_match(d, s, found);
    });
    if (error != error_none) {
        dos_fail(r, error);
        return;
    }
    write_record(m, s, found);
    r.ax = 0;
    dos_ok(r);
}

} // namespace dos
