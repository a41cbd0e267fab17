// The print spooler's folder, which no other user may reach. It is opened once, by descriptor
// (O_DIRECTORY | O_NOFOLLOW), checked on that descriptor, and every later step works relative
// to it (openat, linkat, renameat2, unlinkat), so a folder another user made, or a name in it
// swapped for a link, never leads a job's bytes anywhere else.
#pragma once

#include "dos/host_fd.h"

#include "host/scratch_signals.h"

#include <string>

namespace dos {

// Opens the print folder at `path`, making it with mode 0700 when it is missing (its last part
// only). Refused, the descriptor invalid and `why` saying why, unless it is a folder, not a
// symbolic link, of this user's and with mode 0700 (no access for group or others).
HostFd open_print_folder(const std::string& path, std::string& why);

// How a job's copy is made before it is given its name: as a file without a name (O_TMPFILE,
// so nothing is left behind whatever ends the program) where the host offers it, else under
// a scratch name of its own (.kiros-XXXXXX) made exclusively, which a signal that ends the
// program removes (host/scratch_signals.h).
enum class JobScratch { unnamed_first, named };

// Copies the file open on `file` (from its start) into the folder on `folder` as
// NNNN-`dos_name`, NNNN the first number from 0001 whose name is free: the name is given only
// once the copy is whole, and never in place of anything there. False, nothing left, when any
// step failed.
bool copy_into_folder(int folder, int file, const std::string& dos_name,
                      JobScratch scratch = JobScratch::unnamed_first);

// A folder of its own for one job inside the folder on `folder` (.kiros-job-XXXXXX, mode
// 0700), made exclusively and opened by descriptor; `name` its name there, `held` until it is
// removed, so that a signal ending the program removes it too. Invalid on failure.
HostFd make_job_folder(int folder, std::string& name, host::ScratchHold& held);

// Copies the file open on `file` (from its start) into the new file `name` of the folder on
// `folder` (mode 0600, made exclusively), `held` for removal by a signal until it is removed.
// False, nothing left, when any step failed.
bool copy_as(int folder, int file, const std::string& name, host::ScratchHold& held);

} // namespace dos
