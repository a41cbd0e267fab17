// The DOS print spooler as a resident service of the machine: INT 2Fh with AH = 01h.
//   AL = 00h  installed state: AL = FFh
//   AL = 01h  submit: DS:DX points at a submit packet (dos/spool_layout.h) naming a file that
//             must exist; errors 2 / 3 for a missing file or folder (2 too for a device's
//             name), 5 when it may not be read or the print folder is refused, 8 when the
//             queue is full, 3 too for a full name that does not fit a 64-byte slot
//   AL = 02h  remove: DS:DX names the files to take off the queue, wildcards allowed in the
//             last part; error 2 when none is queued
//   AL = 03h  cancel every file
//   AL = 04h  hold the queue: DX = error count, DS:SI = the queue in machine memory, 64-byte
//             slots of full DOS names ("C:\DIR\FILE.TXT"), the first empty slot ends it
//   AL = 05h  release the queue
// Other AL values fail with error 1; calls with another AH go on to the previous handler.
//
// Printing runs in the background, as DOS's spooler does: at each INT 28h (the idle call)
// while the queue is not held, the first file is printed and leaves the queue. A file that
// cannot be printed counts as an error. Files still queued when the machine goes away (for the
// process's machine: when the program ends) are printed then. Where printing goes is the
// spooler's settings' (dos/print_out.h).
//
// A job prints the file that was submitted: the drive opens it when it is queued
// (Drive::open_file) and the job keeps that descriptor until it is printed, so a name swapped
// for a link or another file meanwhile changes nothing. The print folder is opened at the
// first submit, once, and only when it is private (dos/print_folder.h); a folder that is not
// is refused: the spooler says so on standard error, the file is not queued and nothing is
// written.
#pragma once

#include "dos/farptr.h"
#include "dos/host_fd.h"
#include "dos/machine.h"
#include "dos/print_out.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dos {

struct SpoolJob {
    std::string dos_name;  // full DOS name, as the queue shows it
    std::string file_name; // its last part
    std::string host_name; // the host file's name in its folder
    HostFd file;           // the host file, open for reading since it was queued
};

struct PrintSpooler {
    PrintSettings settings;
    HostFd folder; // the print folder, once a submit opened it
    std::vector<SpoolJob> jobs;
    uint16_t errors = 0;
    bool held = false;
    FarPtr queue{}; // spool::queue_bytes of machine memory
    FarPtr previous_multiplex{};
    FarPtr previous_idle{};
    // Where the spooler's messages go (a refused folder); standard error unless a test says.
    std::function<void(const std::string&)> say;

    PrintSpooler() = default;
    PrintSpooler(const PrintSpooler&) = delete;
    PrintSpooler& operator=(const PrintSpooler&) = delete;
    // Prints what is still queued.
    ~PrintSpooler();
};

// Loads the spooler into m with these settings: its queue in m's memory, its handlers on
// INT 2Fh and INT 28h, chained to the previous ones. m keeps it alive; the pointer lets a test
// watch it.
std::shared_ptr<PrintSpooler> install_print_spooler(Machine& m, PrintSettings settings);

// The boot loader: the spooler, when the environment's settings ask for it. The machine holds
// it, and what is queued when the machine goes is printed then.
bool load_print_spooler(Machine& m);

// Prints the first queued file, unless the queue is held or empty. False when nothing was
// printed.
bool print_next(Machine& m, PrintSpooler& spooler);

} // namespace dos
