// The print spooler's multiplex service, its queue in machine memory and background printing.
#include "dos/print_spooler.h"

#include "dos/critical_error.h"
#include "dos/dos_services.h"
#include "dos/drives.h"
#include "dos/errors.h"
#include "dos/far_heap.h"
#include "dos/interrupts.h"
#include "dos/memory.h"
#include "dos/names.h"
#include "dos/print_folder.h"
#include "dos/spool_layout.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace dos {

namespace {

constexpr uint16_t error_queue_full = 8;

// Rewrites the whole queue image from s.jobs, so each change to jobs in submit, remove, cancel and
// print_next is followed by a call to it. Zeroing all 704 bytes first clears old names and leaves
// the slot after the last job empty, which is the end mark. With ten jobs the names fill offsets 0
// to 639 and the eleventh slot stays zero.
void write_queue(Machine& m, const PrintSpooler& s) {
    fill_bytes(m, s.queue, spool::queue_bytes, 0);
    for (size_t i = 0; i < s.jobs.size(); ++i) {
        write_string(m, far_add(s.queue, static_cast<uint32_t>(i * spool::slot_bytes)),
                     s.jobs[i].dos_name);
    }
}

// "D:\SUB\" for directory `dir` of drive `drive`, each part under its DOS name; 3 when a part
// is no directory.
uint16_t dos_dir_text(Drive& d, uint8_t drive, const std::vector<std::string>& dir,
                      std::string& out) {
    out = std::string(1, static_cast<char>('A' + drive)) + ":\\";
    // Lookups go by the parts as the caller resolved them, while out collects the DOS names the
    // drive reports. On drive 3 a part "Program Files" listed as PROGRA~1 gives "D:\PROGRA~1\".
    // When a part fails, out is left half built, so callers use it only on success.
    std::vector<std::string> so_far;
    for (const std::string& part : dir) {
        DirEntry e;
        if (d.find_entry(so_far, part, e) != error_none || (e.attr & attr_directory) == 0) {
            return error_path_not_found;
        }
        out += e.name + "\\";
        so_far.push_back(part);
    }
    return error_none;
}

// The print folder, opened at the first submit and kept; a folder that is refused is said so
// and tried again at the next submit.
bool folder_ready(PrintSpooler& s) {
    // A valid descriptor is reused without looking at the folder's path again.
    if (s.folder.valid()) {
        return true;
    }
    std::string why;
    s.folder = open_print_folder(s.settings.folder, why);
    if (!s.folder.valid()) {
        const std::string message = "print spooler: the print folder " + s.settings.folder +
                                    " is refused: " + why + "; the file is not queued";
        if (s.say) {
            s.say(message);
        } else {
            std::fprintf(stderr, "%s\n", message.c_str());
        }
    }
    return s.folder.valid();
}

// The job enters the queue only after every check has passed, so a failed submit leaves the jobs
// and the queue in memory as they were.
uint16_t submit(Machine& m, PrintSpooler& s, FarPtr packet) {
    const FarPtr name_at = read_far(m, far_add(packet, spool::packet_fname));
    const std::optional<std::string> text = read_string(m, name_at, max_path_bytes);
    ResolvedPath path;
    uint16_t error = text ? resolve_path(m, *text, path) : error_path_not_found;
    if (error != error_none) {
        return error;
    }
    if (path.name.empty() || has_wildcards(path.name) || device_name(path.name)) {
        return error_file_not_found;
    }
    // Tested before the drive is touched; an eleventh file gets this error whether or not it
    // exists.
    if (s.jobs.size() >= spool::queue_files) {
        return error_queue_full;
    }
    SpoolJob job;
    error = run_on_drive(m, path.drive, false, DiskArea::directory, [&](Drive& d) {
        std::string dir_text;
        if (const uint16_t e = dos_dir_text(d, path.drive, path.dir, dir_text)) {
            return e;
        }
        DirEntry entry;
        if (const uint16_t e = d.find_entry(path.dir, path.name, entry)) {
            return e;
        }
        if ((entry.attr & (attr_directory | attr_volume)) != 0) {
            return error_file_not_found;
        }
        // The file is opened by the resolved parts, but the job is recorded under entry.name, so a
        // file submitted by its long host name is queued under its DOS alias.
        std::vector<std::string> parts = path.dir;
        parts.push_back(path.name);
        if (const uint16_t e = d.open_file(parts, job.file, job.host_name)) {
            return e;
        }
        job.dos_name = dir_text + entry.name;
        job.file_name = entry.name;
        return error_none;
    });
    if (error != error_none) {
        return error;
    }
    // The extra byte is the terminating zero: a 63-character name fills the slot exactly, one of
    // 64 is refused.
    if (job.dos_name.size() + 1 > spool::slot_bytes) {
        return error_path_not_found;
    }
    // Checked last, so the print folder is not opened for a file that would be turned down anyway.
    if (!folder_ready(s)) {
        return error_access_denied;
    }
    s.jobs.push_back(std::move(job));
    write_queue(m, s);
    return error_none;
}

uint16_t remove(Machine& m, PrintSpooler& s, FarPtr name_at) {
    const std::optional<std::string> text = read_string(m, name_at, max_path_bytes);
    ResolvedPath path;
    uint16_t error = text ? resolve_path(m, *text, path) : error_path_not_found;
    if (error != error_none) {
        return error;
    }
    std::string dir_text;
    error = run_on_drive(m, path.drive, false, DiskArea::directory,
                         [&](Drive& d) { return dos_dir_text(d, path.drive, path.dir, dir_text); });
    if (error != error_none) {
        return error;
    }
    const std::string pattern = dos_name_key(path.name);
    const auto matches = [&](const SpoolJob& job) {
        // Equal lengths plus an equal prefix mean the same directory, not one below it. For the
        // directory "D:\" the job "D:\SUB\A.TXT" has 12 characters against 3 + 5, so it stays
        // queued.
        return job.dos_name.size() == dir_text.size() + job.file_name.size() &&
               job.dos_name.compare(0, dir_text.size(), dir_text) == 0 &&
               wild_match(pattern, job.file_name);
    };
    // remove_if keeps the remaining jobs in their order, which is the printing order. A file
    // queued twice loses both entries.
    const auto first_removed = std::remove_if(s.jobs.begin(), s.jobs.end(), matches);
    if (first_removed == s.jobs.end()) {
        return error_file_not_found;
    }
    s.jobs.erase(first_removed, s.jobs.end());
    write_queue(m, s);
    return error_none;
}

void multiplex(Machine& m, PrintSpooler& s, Regs& r) {
    if (r.ah() != 0x01) {
        call_handler(m, s.previous_multiplex, r);
        return;
    }
    uint16_t error = error_none;
    switch (r.al()) {
    case 0x00:
        r.set_al(0xFF);
        // Returns at once, past the dos_ok and dos_fail below, so only AL changes.
        return;
    case 0x01:
        error = submit(m, s, FarPtr{r.ds, r.dx});
        break;
    case 0x02:
        error = remove(m, s, FarPtr{r.ds, r.dx});
        break;
    case 0x03:
        s.jobs.clear();
        write_queue(m, s);
        break;
    case 0x04:
        // Holding stops print_next from shifting the slots while the caller reads them. It lasts
        // until AL = 05h; submit, remove and cancel still work and rewrite the queue meanwhile.
        s.held = true;
        r.dx = s.errors;
        r.ds = s.queue.seg;
        r.si = s.queue.off;
        break;
    case 0x05:
        s.held = false;
        break;
    default:
        error = error_invalid_function;
        break;
    }
    if (error != error_none) {
        dos_fail(r, error);
    } else {
        dos_ok(r);
    }
}

// The folder descriptor is open for any job submit queued, since folder_ready had to succeed
// first.
bool print_job(const PrintSpooler& s, const SpoolJob& job) {
    return print_file(s.settings, s.folder.get(), job.file.get(), job.host_name, job.file_name);
}

} // namespace

// Prints even when the queue is held, and ignores failures. It does not update the queue in
// machine memory. The descriptors are still open here because members are destroyed after this
// body.
PrintSpooler::~PrintSpooler() {
    for (const SpoolJob& job : jobs) {
        print_job(*this, job);
    }
}

bool print_next(Machine& m, PrintSpooler& s) {
    if (s.held || s.jobs.empty()) {
        return false;
    }
    // The job is taken out before it is printed, so a failing file is counted once and not tried
    // again. The local job keeps the descriptor open until the function returns, and the result is
    // true for a failed job too.
    const SpoolJob job = std::move(s.jobs.front());
    s.jobs.erase(s.jobs.begin());
    write_queue(m, s);
    if (!print_job(s, job)) {
        ++s.errors;
    }
    return true;
}

std::shared_ptr<PrintSpooler> install_print_spooler(Machine& m, PrintSettings settings) {
    auto s = std::make_shared<PrintSpooler>();
    s->settings = std::move(settings);
    s->queue = far_alloc(m, spool::queue_bytes);
    // Both old vectors must be read before set_vector replaces them, or the handlers would chain
    // to themselves.
    s->previous_multiplex = get_vector(m, 0x2F);
    s->previous_idle = get_vector(m, 0x28);
    // Each handler captures the shared pointer, which keeps the spooler alive as long as the
    // machine holds the handlers.
    set_vector(m, 0x2F, register_handler(m, [s](Machine& mm, Regs& r) { multiplex(mm, *s, r); }));
    set_vector(m, 0x28, register_handler(m, [s](Machine& mm, Regs& r) {
                   // One file at most is printed per idle call, and the previous idle handler runs
                   // afterwards whether or not anything was printed.
                   print_next(mm, *s);
                   call_handler(mm, s->previous_idle, r);
               }));
    return s;
}

bool load_print_spooler(Machine& m) {
    PrintSettings settings = print_settings_from_environment();
    if (!settings.load) {
        return false;
    }
    // The machine holds the spooler; what is still queued is printed when the machine goes.
    install_print_spooler(m, std::move(settings));
    return true;
}

} // namespace dos
