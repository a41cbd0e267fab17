// dos_delete_all: deletes every normal file that a pattern matches, each by its directory part
// and the name find first / find next gave.
#include "lib/dosfn.h"
#include "lib/nregs_call.h"

#include "dos/far_heap.h"
#include "dos/find_record.h"
#include "dos/memory.h"

#include <optional>
#include <string>

namespace {

constexpr uint32_t fname_bytes = 64;
constexpr uint32_t dta_bytes = 128;

// Length of the directory part: up to the last separator, or past the drive's colon. The
// machine takes slashes as separators too, so they count here; else a match found in "dir/"
// would be deleted under the same name in the current directory.
size_t directory_part(const std::string& path) {
    const size_t last = path.find_last_of("\\/");
    if (last != std::string::npos) {
        return last + 1;
    }
    return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

NREGS find_call(dos::Machine& m, uint16_t ax, dos::FarPtr name) {
    NREGS r{};
    r.ax = static_cast<int16_t>(ax);
    r.cx = 0; // normal files only
    r.ds = static_cast<int16_t>(name.seg);
    r.dx = static_cast<int16_t>(name.off);
    return nregs_call(m, 0x21, r);
}

} // namespace

int16_t dos_delete_all(dos::Machine& m, dos::FarPtr name) {
    // A path that does not fit the buffer is left alone: cut short, its directory part could
    // name another directory.
    const std::optional<std::string> path = dos::read_string(m, name, fname_bytes);
    if (!path) {
        return 0;
    }
    const dos::FarBlock fname(m, fname_bytes);
    const dos::FarBlock new_dta(m, dta_bytes);
    const size_t dir_bytes = directory_part(*path);
    dos::write_string(m, fname.ptr(), path->substr(0, dir_bytes));

    const dos::FarPtr old_dta = l_getdta(m);
    l_setdta(m, new_dta.ptr());
    NREGS r = find_call(m, 0x4E00, name);
    while (!nregs_carry(r)) {
        const std::string found =
            dos::read_string(m, dos::far_add(new_dta.ptr(), dos::find_record::name),
                             dos::find_record::name_bytes)
                .value_or("");
        // A name that would not fit behind the directory part is skipped.
        if (!found.empty() && dir_bytes + found.size() + 1 <= fname_bytes) {
            dos::write_string(m, dos::far_add(fname.ptr(), static_cast<uint32_t>(dir_bytes)),
                              found);
            dos_delete(m, fname.ptr());
        }
        r = find_call(m, 0x4F00, name);
    }
    l_setdta(m, old_dta);
    return 0;
}
