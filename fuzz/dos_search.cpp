// Fuzz target: searches on a host folder that changes while they run (dos/find.h,
// dos/host_drive.h). Input: a byte of initial files, then operations, one byte each with
// arguments after it: find first into one of three records (a pattern and an attribute), find
// next on one, delete through DOS the entry a record last found, delete a host file or make one
// behind the machine's back, a single-name lookup between the steps (as filesize makes), a
// damaged copy of a record, and a new mount of the drive.
// Holds, within one mount's life: a host file keeps the DOS name it was first shown under, and
// a DOS name never names two host files; a search never hands out an entry twice, hands out
// only entries that match it and exist, and whenever it reports its end has handed out every
// entry that matched at its find first and was never deleted since; deleting a found name
// deletes that host file and nothing else; a record whose search state changed within two
// neighbouring bytes, or one from before the drive was mounted again, ends with error 18; a
// character device's name finds that device alone.
#include "fuzz/fuzz_support.h"

#include "dos/dos_services.h"
#include "dos/drives.h"
#include "dos/errors.h"
#include "dos/far_heap.h"
#include "dos/find.h"
#include "dos/find_record.h"
#include "dos/host_drive.h"
#include "dos/interrupts.h"
#include "dos/memory.h"
#include "dos/names.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>

namespace {

namespace fs = std::filesystem;
namespace fr = dos::find_record;

// Host names that collide in their aliases, fit 8.3 in two cases, or hold what DOS names cannot.
constexpr std::array<const char*, 24> pool = {"LongFile01.txt",
                                              "LongFile02.txt",
                                              "LongFile10.txt",
                                              "LongFile11.txt",
                                              "LongFile12.txt",
                                              "LongFileName.txt",
                                              "LongFileOther.txt",
                                              "longfi~1.txt",
                                              "LONGFI~2.TXT",
                                              "readme.txt",
                                              "README.TXT",
                                              "a b.txt",
                                              ".profile",
                                              "x?.dic",
                                              "back\\slash.dic",
                                              "c:drive.dic",
                                              "gr\xC3\xB6\xC3\x9F"
                                              "e.txt",
                                              "A.TXT",
                                              "a.txt",
                                              "Program Files",
                                              "sub",
                                              "..dots",
                                              "name.",
                                              "LongFile01.TXT"};
constexpr std::array<const char*, 10> patterns = {"*.*",   "*.TXT",    "???????1.TXT", "LONGF*.*",
                                                  "*",     "README.*", "LONGFI~1.TXT", "?.TXT",
                                                  "*.DIC", "PROGRA~1"};
constexpr uint32_t records = 3;

struct Shown {
    std::string dos_name;
    uint8_t attr = 0;
};

// What one record's search promised at its find first, and what it handed out since.
struct Record {
    bool begun = false;                           // a find first of this mount filled it
    bool old_mount = false;                       // the drive was mounted again since
    std::array<uint8_t, fr::state_bytes> state{}; // as the machine wrote it last
    std::string last_found;                       // DOS name last handed out
    dos::FcbName pattern{};
    uint8_t attr = 0;
    std::set<std::string> due;    // host names it must hand out before its end
    std::set<std::string> handed; // host names handed out
};

struct Run {
    dos::Machine m;
    std::string folder;
    std::array<dos::FarPtr, records> dta{};
    dos::FarPtr scratch{};
    std::array<Record, records> rec{};
    std::map<std::string, std::string> alias_of; // host name -> DOS name, this mount
    std::map<std::string, std::string> host_of;  // DOS name -> host name, this mount
};

// The host name of the entry a DOS name leads to.
std::string host_name_behind(Run& run, const std::string& dos_name) {
    auto& drive = static_cast<dos::HostDrive&>(*dos::drive_at(run.m, 3));
    const std::vector<std::string> path{dos_name};
    std::string host;
    if (drive.host_name_of(path, host) != dos::error_none) {
        return {};
    }
    return host;
}

// Records the name a host file is shown under and checks that it holds still.
void saw(Run& run, const std::string& host, const std::string& dos_name) {
    FUZZ_CHECK(!host.empty());
    const auto [a, fresh_alias] = run.alias_of.emplace(host, dos_name);
    FUZZ_CHECK(a->second == dos_name);
    const auto [h, fresh_host] = run.host_of.emplace(dos_name, host);
    FUZZ_CHECK(h->second == host);
}

dos::Regs call(Run& run, uint16_t ax, uint16_t cx, const std::string& path) {
    const dos::FarBlock name(run.m, path);
    dos::Regs r;
    r.ax = ax;
    r.cx = cx;
    r.ds = name.ptr().seg;
    r.dx = name.ptr().off;
    dos::interrupt(run.m, 0x21, r);
    return r;
}

std::string found_name(Run& run, dos::FarPtr dta) {
    return dos::read_string(run.m, dos::far_add(dta, fr::name), fr::name_bytes).value_or("");
}

std::set<std::string> host_files(const Run& run) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(run.folder)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

// Every entry of the folder as a full search lists it now, by host name.
std::map<std::string, Shown> listing(Run& run) {
    std::map<std::string, Shown> all;
    run.m.dta = run.scratch;
    for (dos::Regs r = call(run, 0x4E00, 0x16, "D:\\*.*"); !r.carry();
         r = call(run, 0x4F00, 0, "")) {
        const std::string name = found_name(run, run.scratch);
        const std::string host = host_name_behind(run, name);
        saw(run, host, name);
        FUZZ_CHECK(
            all.emplace(host, Shown{name, dos::read8(run.m, dos::far_add(run.scratch, fr::attr))})
                .second);
    }
    return all;
}

// An entry a search handed out: it matches, exists, is new to the search, and keeps its name.
void handed_out(Run& run, Record& rec, dos::FarPtr dta) {
    const std::string name = found_name(run, dta);
    const uint8_t attr = dos::read8(run.m, dos::far_add(dta, fr::attr));
    const std::optional<dos::FcbName> fcb = dos::to_fcb(name);
    FUZZ_CHECK(fcb && dos::fcb_match(rec.pattern, *fcb) && dos::search_admits(rec.attr, attr));
    const std::string host = host_name_behind(run, name);
    saw(run, host, name);
    FUZZ_CHECK(fs::exists(fs::symlink_status(run.folder + "/" + host)));
    FUZZ_CHECK(rec.handed.insert(host).second);
    rec.last_found = name;
}

void find_first(Run& run, uint32_t k, const std::string& pattern, uint8_t attr) {
    run.m.dta = run.dta[k];
    const dos::Regs r = call(run, 0x4E00, attr, "D:\\" + pattern);
    const std::optional<std::string> device = dos::device_name(pattern);
    if (r.carry()) {
        // The record in the DTA is left as it was, and so is its search. "D:\." is the root
        // itself and "D:\.." above it: no path.
        FUZZ_CHECK(r.ax == (pattern == "." || pattern == ".." ? dos::error_path_not_found
                                                              : dos::error_no_more_files));
        FUZZ_CHECK(!device || attr == dos::attr_volume);
        return;
    }
    Record& rec = run.rec[k];
    rec = Record{};
    rec.begun = true;
    rec.attr = attr;
    if (device) {
        // A device's name finds the device alone, whatever the folder holds.
        FUZZ_CHECK(found_name(run, run.dta[k]) == *device);
        FUZZ_CHECK(dos::read8(run.m, dos::far_add(run.dta[k], fr::attr)) == dos::attr_device);
        FUZZ_CHECK(dos::read32(run.m, dos::far_add(run.dta[k], fr::size)) == 0);
        dos::read_bytes(run.m, run.dta[k], rec.state);
        return;
    }
    // The pattern the search goes on with: the one given, or a single name's entry's name.
    dos::read_bytes(run.m, run.dta[k], rec.state);
    std::copy_n(rec.state.begin() + fr::state_pattern, rec.pattern.size(), rec.pattern.begin());
    const std::optional<dos::FcbName> fcb = dos::to_fcb(pattern);
    const bool wild = dos::has_wildcards(pattern);
    FUZZ_CHECK(!wild || (fcb && rec.pattern == *fcb));
    handed_out(run, rec, run.dta[k]);
    if (wild) {
        // What matched when it began (the listing after it does not disturb it).
        for (const auto& [host, shown] : listing(run)) {
            const std::optional<dos::FcbName> name = dos::to_fcb(shown.dos_name);
            if (name && dos::fcb_match(rec.pattern, *name) &&
                dos::search_admits(attr, shown.attr)) {
                rec.due.insert(host);
            }
        }
        FUZZ_CHECK(rec.due.count(*rec.handed.begin()) == 1);
    }
}

// How a record's state differs from what the machine wrote: not at all, within two
// neighbouring bytes (which the check word always catches), or more widely.
enum class Change { none, near, wide };

Change change_of(Run& run, const Record& rec, uint32_t k) {
    std::array<uint8_t, fr::state_bytes> now{};
    dos::read_bytes(run.m, run.dta[k], now);
    size_t first = now.size();
    size_t last = 0;
    for (size_t i = 0; i < now.size(); ++i) {
        if (now[i] != rec.state[i]) {
            first = std::min(first, i);
            last = i;
        }
    }
    if (first == now.size()) {
        return Change::none;
    }
    return last - first < 2 ? Change::near : Change::wide;
}

void find_next(Run& run, uint32_t k) {
    Record& rec = run.rec[k];
    const Change change = change_of(run, rec, k);
    run.m.dta = run.dta[k];
    const dos::Regs r = call(run, 0x4F00, 0, "");
    if (!rec.begun) {
        return;
    }
    if ((change == Change::near && !rec.old_mount) || (change == Change::none && rec.old_mount)) {
        FUZZ_CHECK(r.carry() && r.ax == dos::error_no_more_files);
        return;
    }
    if (change != Change::none) {
        // A state changed more widely may happen to check out: it names some search, which
        // this model does not follow.
        rec.begun = r.carry();
        return;
    }
    if (!r.carry()) {
        handed_out(run, rec, run.dta[k]);
        dos::read_bytes(run.m, run.dta[k], rec.state);
        return;
    }
    FUZZ_CHECK(r.ax == dos::error_no_more_files);
    for (const std::string& host : rec.due) {
        FUZZ_CHECK(rec.handed.count(host) == 1);
    }
}

// A host file went: no search owes it any more.
void gone(Run& run, const std::string& host) {
    for (Record& rec : run.rec) {
        rec.due.erase(host);
    }
}

void delete_found(Run& run, uint32_t k) {
    const std::string name = run.rec[k].last_found;
    if (name.empty() || run.host_of.count(name) == 0) {
        return;
    }
    const std::string host = run.host_of[name];
    const std::set<std::string> before = host_files(run);
    const dos::Regs r = call(run, 0x4100, 0, "D:\\" + name);
    std::set<std::string> after = host_files(run);
    if (r.carry()) {
        FUZZ_CHECK(after == before);
        return;
    }
    after.insert(host);
    FUZZ_CHECK(after == before && before.count(host) == 1);
    gone(run, host);
}

void make_host_file(Run& run, const std::string& host, bool folder) {
    if (host.empty() || host == "." || host == ".." ||
        host.find_first_of(std::string_view("/\0", 2)) != std::string::npos || host.size() > 40) {
        return;
    }
    std::error_code ec;
    if (fs::exists(fs::symlink_status(run.folder + "/" + host, ec))) {
        return;
    }
    if (folder) {
        fs::create_directory(run.folder + "/" + host, ec);
    } else {
        std::ofstream(run.folder + "/" + host) << host;
    }
}

void remove_host_file(Run& run, const std::string& host) {
    std::error_code ec;
    if (fs::is_regular_file(fs::symlink_status(run.folder + "/" + host, ec)) &&
        fs::remove(run.folder + "/" + host, ec)) {
        gone(run, host);
    }
}

void damage(Run& run, uint32_t k, uint8_t at, uint8_t flip) {
    if (!run.rec[k].begun || flip == 0) {
        return;
    }
    const dos::FarPtr p = dos::far_add(run.dta[k], at % fr::state_bytes);
    dos::write8(run.m, p, static_cast<uint8_t>(dos::read8(run.m, p) ^ flip));
}

void remount(Run& run) {
    dos::mount_host_folder(run.m, 'D', run.folder);
    run.alias_of.clear();
    run.host_of.clear();
    for (Record& rec : run.rec) {
        rec.old_mount = true; // a record of the old mount ends with 18
    }
}

// Up to 15 bytes of the input as a name: no separator, colon or NUL (a path of one part).
std::string text_of(fuzz::Bytes& in) {
    const size_t n = in.byte() % 16;
    std::string text;
    for (const uint8_t b : in.take(n)) {
        text += b == '\\' || b == '/' || b == ':' || b == 0 ? '_' : static_cast<char>(b);
    }
    return text.empty() ? "*.*" : text;
}

std::string name_of(fuzz::Bytes& in) {
    const uint8_t pick = in.byte();
    return pick < 200 ? pool[pick % pool.size()] : text_of(in);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::make_work_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Bytes in(data, size);
    Run run;
    run.folder = fuzz::work_dir() + "/drive";
    std::error_code ec;
    fs::remove_all(run.folder, ec);
    fs::create_directory(run.folder);
    for (uint8_t i = 0, n = in.byte() % 16; i < n; ++i) {
        const uint8_t pick = in.byte();
        make_host_file(run, pool[pick % pool.size()], pick >= 224);
    }
    dos::install_dos(run.m);
    dos::unmount(run.m, 'C');
    dos::mount_host_folder(run.m, 'D', run.folder);
    dos::set_current_drive(run.m, 'D');
    for (dos::FarPtr& p : run.dta) {
        p = dos::far_alloc(run.m, 128);
    }
    run.scratch = dos::far_alloc(run.m, 128);

    for (int steps = 0; !in.empty() && steps < 64; ++steps) {
        const uint8_t op = in.byte();
        const uint32_t k = (op >> 4) % records;
        switch (op % 9) {
        case 0: {
            const uint8_t pick = in.byte();
            const std::string pattern = pick < 200 ? patterns[pick % patterns.size()] : text_of(in);
            find_first(run, k, pattern, in.byte());
            break;
        }
        case 1:
        case 2:
            find_next(run, k);
            break;
        case 3:
            delete_found(run, k);
            break;
        case 4:
            remove_host_file(run, name_of(in));
            break;
        case 5: {
            const uint8_t kind = in.byte();
            make_host_file(run, name_of(in), kind >= 224);
            break;
        }
        case 6: {
            // A single-name lookup between the steps, into a DTA of its own.
            run.m.dta = run.scratch;
            const dos::Regs r = call(run, 0x4E00, 0x16, "D:\\" + name_of(in));
            if (!r.carry() &&
                dos::read8(run.m, dos::far_add(run.scratch, fr::attr)) != dos::attr_device) {
                const std::string name = found_name(run, run.scratch);
                saw(run, host_name_behind(run, name), name);
            }
            break;
        }
        case 7: {
            const uint8_t at = in.byte();
            damage(run, k, at, in.byte());
            break;
        }
        default:
            remount(run);
            break;
        }
    }
    return 0;
}
