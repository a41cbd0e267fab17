// INT 21h find first / find next over the machine's drives.
#include "dos/find.h"

#include "dos/critical_error.h"
#include "dos/dos_services.h"
#include "dos/drives.h"
#include "dos/errors.h"
#include "dos/find_record.h"
#include "dos/memory.h"
#include "dos/names.h"

#include <algorithm>
#include <array>

namespace dos {

namespace {

namespace fr = find_record;

// A record's position is 16 bits wide.
constexpr size_t max_matches = 0xFFFF;

void put16(std::span<uint8_t> b, uint32_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put32(std::span<uint8_t> b, uint32_t at, uint32_t v) {
    put16(b, at, static_cast<uint16_t>(v));
    put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

uint16_t get16(std::span<const uint8_t> b, uint32_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

uint32_t get32(std::span<const uint8_t> b, uint32_t at) {
    return get16(b, at) | uint32_t{get16(b, at + 2)} << 16;
}

// Writes match `position` of slot `index` into the DTA, with the state to go on after it.
void write_record(Machine& m, uint32_t index, uint16_t position) {
    const SearchSlot& slot = m.searches[index];
    const DirEntry& e = slot.matches[position];
    std::array<uint8_t, fr::size_bytes> b{};
    b[fr::state_drive] = static_cast<uint8_t>(slot.drive + 1);
    std::copy(slot.pattern.begin(), slot.pattern.end(), b.begin() + fr::state_pattern);
    b[fr::state_attr] = slot.attr;
    put16(b, fr::state_position, static_cast<uint16_t>(position + 1));
    put16(b, fr::state_slot, static_cast<uint16_t>(index));
    put32(b, fr::state_generation, slot.generation);
    b[fr::attr] = e.attr;
    put16(b, fr::time, e.dos_time);
    put16(b, fr::date, e.dos_date);
    put32(b, fr::size, e.size_bytes);
    std::copy_n(e.name.begin(), std::min<size_t>(e.name.size(), fr::name_bytes - 1),
                b.begin() + fr::name);
    write_bytes(m, m.dta, b);
}

uint32_t new_slot(Machine& m) {
    const uint32_t index = m.next_search_slot;
    m.next_search_slot = (index + 1) % search_slot_count;
    if (++m.search_generation == 0) {
        m.search_generation = 1;
    }
    m.searches[index] = SearchSlot{};
    m.searches[index].generation = m.search_generation;
    return index;
}

// The volume label as a directory entry ("MYDISK" or "MYDISK12.3"), if it matches.
void match_label(const Drive& drive, const FcbName& pattern, std::vector<DirEntry>& matches) {
    if (drive.volume_label.empty()) {
        return;
    }
    FcbName label;
    label.fill(' ');
    std::copy_n(drive.volume_label.begin(), std::min<size_t>(drive.volume_label.size(), 11),
                label.begin());
    if (fcb_match(pattern, label)) {
        DirEntry e;
        e.name = from_fcb(label);
        e.attr = attr_volume;
        matches.push_back(e);
    }
}

uint16_t collect(Machine& m, const ResolvedPath& path, uint8_t attr, SearchSlot& slot) {
    Drive& drive = *drive_at(m, path.drive);
    if (path.name.empty()) {
        return error_path_not_found;
    }
    slot.drive = path.drive;
    slot.attr = attr;
    const bool wild = has_wildcards(path.name);
    const std::optional<FcbName> pattern = to_fcb(path.name);
    if ((attr & attr_volume) != 0) {
        if (pattern) {
            slot.pattern = *pattern;
            match_label(drive, *pattern, slot.matches);
        }
        return slot.matches.empty() ? error_file_not_found : error_none;
    }
    if (wild) {
        if (!pattern) {
            return error_file_not_found;
        }
        slot.pattern = *pattern;
        std::vector<DirEntry> entries;
        if (const uint16_t error = drive.list_dir(path.dir, entries)) {
            return error;
        }
        for (DirEntry& e : entries) {
            const std::optional<FcbName> name = to_fcb(e.name);
            if (name && fcb_match(*pattern, *name) && search_admits(attr, e.attr) &&
                slot.matches.size() < max_matches) {
                slot.matches.push_back(std::move(e));
            }
        }
    } else {
        DirEntry e;
        if (const uint16_t error = drive.find_entry(path.dir, path.name, e)) {
            return error;
        }
        slot.pattern = to_fcb(e.name).value_or(FcbName{});
        if (search_admits(attr, e.attr)) {
            slot.matches.push_back(std::move(e));
        }
    }
    return slot.matches.empty() ? error_file_not_found : error_none;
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
    if (error != error_none) {
        dos_fail(r, error);
        return;
    }
    const uint32_t index = new_slot(m);
    // A disk failure goes to the critical-error handler; a retry collects afresh.
    error = run_on_drive(m, path.drive, false, DiskArea::directory, [&](Drive&) {
        m.searches[index].matches.clear();
        return collect(m, path, r.cl(), m.searches[index]);
    });
    if (error != error_none) {
        m.searches[index].matches.clear();
        dos_fail(r, error);
        return;
    }
    write_record(m, index, 0);
    r.ax = 0;
    dos_ok(r);
}

void dos_find_next(Machine& m, Regs& r) {
    std::array<uint8_t, fr::state_bytes> state{};
    read_bytes(m, m.dta, state);
    const uint16_t index = get16(state, fr::state_slot);
    const uint16_t position = get16(state, fr::state_position);
    if (index >= search_slot_count) {
        dos_fail(r, error_no_more_files);
        return;
    }
    const SearchSlot& slot = m.searches[index];
    const bool same_search =
        slot.generation != 0 && slot.generation == get32(state, fr::state_generation) &&
        state[fr::state_drive] == slot.drive + 1 && state[fr::state_attr] == slot.attr &&
        std::equal(slot.pattern.begin(), slot.pattern.end(), state.begin() + fr::state_pattern);
    if (!same_search || position >= slot.matches.size()) {
        dos_fail(r, error_no_more_files);
        return;
    }
    write_record(m, index, position);
    r.ax = 0;
    dos_ok(r);
}

} // namespace dos
