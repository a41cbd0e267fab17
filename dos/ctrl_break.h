// Ctrl-Break from the host: SIGINT becomes a pending break that the machine delivers at its
// next DOS call. The signal handler sets a flag and nothing else.
#pragma once

namespace dos {

// From now on SIGINT sets the pending flag instead of ending the process.
void catch_host_break();
// Puts back the SIGINT disposition found by catch_host_break and clears the flag.
void release_host_break();
// True when a SIGINT arrived since the last call; clears the flag.
bool take_host_break();

} // namespace dos
