// Critical errors: a drive operation that fails the way a disk fails (drive not ready,
// write-protected, general failure: DOS errors 19 … 31) is put to the program's INT 24h
// handler, with the registers DOS gives one, and the answer is acted on: retry runs the
// operation again, fail makes the DOS call fail with error 83.
#pragma once

#include "dos/drive.h"
#include "dos/farptr.h"
#include "dos/machine.h"
#include "dos/regs.h"

#include <cstdint>
#include <functional>

namespace dos {

// Answers of a critical-error handler, in AL.
constexpr uint8_t critical_ignore = 0;
constexpr uint8_t critical_retry = 1;
constexpr uint8_t critical_terminate = 2;
constexpr uint8_t critical_fail = 3;

// The disk area an operation was working on: bits 2-1 of AH.
enum class DiskArea : uint8_t { system = 0, fat = 1, directory = 2, data = 3 };

// AH bits that tell the handler which answers DOS accepts. The machine accepts retry and
// fail; an ignore is taken as fail, as DOS does when ignore is not allowed.
constexpr uint8_t critical_writing = 0x01;
constexpr uint8_t critical_may_fail = 0x08;
constexpr uint8_t critical_may_retry = 0x10;
constexpr uint8_t critical_may_ignore = 0x20;

// BP:SI of a disk critical error points at the device header of the drive's block driver.
constexpr FarPtr block_device_header{0x0070, 0x0000};

// Exit status of a program whose critical-error handler answered terminate.
constexpr int critical_abort_exit_status = 1;

// Runs op on drive `drive` (0 = A:) as the DOS services do: the drive's armed test fault is
// taken first and fails the attempt in op's stead; a critical error, from there or from op,
// goes to INT 24h. The result is op's (0 or a DOS error), or 83 when the handler answered fail.
uint16_t run_on_drive(Machine& m, uint8_t drive, bool writing, DiskArea area,
                      const std::function<uint16_t(Drive&)>& op);

// Issues INT 24h for one critical error and gives the handler's answer (AL).
uint8_t raise_critical_error(Machine& m, uint8_t drive, bool writing, DiskArea area,
                             uint16_t error);

// The machine's own INT 24h handler: there is no console to ask "Abort, Retry, Fail?", so it
// answers fail.
void default_critical_error(Machine& m, Regs& r);

// Puts the default handler on INT 24h and the block device header in memory.
void install_critical_errors(Machine& m);

} // namespace dos
