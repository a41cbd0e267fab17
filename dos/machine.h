// The emulated PC: 1 MiB of real-mode memory, the processor flags between calls, the registry
// of host-side interrupt handlers, the state of DOS (function table, DTA, drives) and the state
// that the modules of a program keep for this machine (dos/module_state.h).
//
// A Machine is a plain record; the functions that work on it live in one header per concern:
//   dos/memory.h      bounds-checked reads and writes, C strings in and out
//   dos/far_heap.h    far data of the program's own (far_alloc, far_string, FarBlock)
//   dos/ticks.h       the BIOS tick counter at 0040:006C
//   dos/interrupts.h  vectors, handlers, the general interrupt call
//   dos/dos_services.h  DOS itself: install_dos, the INT 21h function table
//   dos/drives.h      mounting drives, current drive and directory, path resolution
//   dos/find.h        find first / find next; dos/find_record.h its record in the DTA
//   dos/module_state.h  a module's own record for each machine
// The process's machine, booted like a PC, is pc/boot.h's.
// A fresh Machine has zeroed memory, every vector at the stand-in IRET handler and the tick
// counter following the host clock, but no DOS: call install_dos.
#pragma once

#include "dos/clock.h"
#include "dos/drive.h"
#include "dos/farptr.h"
#include "dos/regs.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace dos {

struct Machine;

// A host function standing in for interrupt-handler code. It gets the registers of the
// interrupted program and returns its results in them; regs.flags is the flags image that the
// IRET restores, so a handler reports carry by changing it.
using Handler = std::function<void(Machine&, Regs&)>;
// One INT 21h function, chosen by AH.
using DosFunction = void (*)(Machine&, Regs&);

constexpr uint32_t memory_bytes = 0x100000;
constexpr uint8_t iret_opcode = 0xCF;

// Fixed places in memory.
constexpr FarPtr bios_ticks_address{0x0040, 0x006C};    // 32-bit tick count since midnight
constexpr FarPtr bios_midnight_address{0x0040, 0x0070}; // set when the count wrapped
constexpr uint16_t psp_segment = 0x0800;                // the program's PSP
constexpr FarPtr default_dta{psp_segment, 0x0080};      // the DTA a program starts with
constexpr uint16_t far_heap_first_segment = 0x1000;     // far_alloc hands out 1000:0 …
constexpr uint16_t far_heap_end_segment = 0xA000;       // … up to the 640 KiB line
constexpr uint16_t handler_segment = 0xF000;            // handlers live at F000:4*index

// Where the vector of interrupt n is stored.
constexpr FarPtr vector_address(uint8_t n) {
    return FarPtr{0, static_cast<uint16_t>(n * 4u)};
}

struct DriveSlot {
    std::unique_ptr<Drive> drive;         // null: no drive of this letter
    std::vector<std::string> current_dir; // parts below the root, as for Drive
    uint32_t mount_serial = 0;            // which mount of the machine put the drive here
};

struct Machine {
    Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    std::vector<uint8_t> memory; // memory_bytes bytes

    // Processor flags between calls; interrupt_flag clear while "interrupts are masked".
    uint16_t cpu_flags = flags_reset_value | flag_interrupt;
    uint32_t interrupt_depth = 0; // handlers running now, nested

    // Handler at F000:4*i; index 0 is the stand-in IRET every vector starts at.
    std::deque<Handler> handlers; // a deque: a running handler stays put when others register

    bool ticks_follow_host = true; // false once a test set the count

    std::map<uint16_t, uint32_t> far_blocks; // far_alloc'ed blocks: segment -> paragraphs

    // DOS.
    std::array<DosFunction, 256> dos_functions{}; // null: function not supported
    FarPtr dta = default_dta;
    uint8_t current_drive = 2; // 0 = A:
    std::array<DriveSlot, 26> drives;
    uint32_t mounts = 0; // drives mounted so far

    // The run-time library's last DOS error, as the library's calls record it.
    uint16_t rtl_error = 0;

    // Ctrl-Break and the clock (dos/ctrl_break.h, dos/dos_clock.h).
    bool break_pending = false;            // a break waits for the next DOS call
    bool watches_host_break = false;       // the host's SIGINT becomes a break of this machine
    std::optional<LocalClock> fixed_clock; // a test's clock; else 2Ah/2Ch read the host's

    // Each module's own record for this machine, made on first use (dos/module_state.h).
    std::map<std::type_index, std::shared_ptr<void>> module_states;
};

} // namespace dos
