// The `kiros` command: starts sessions, runs programs in them, shows and ends them.
#pragma once

#include "host/std_fds.h"

namespace kiros {

// `closed`: the standard descriptors kiros was started without (host::open_std_fds).
int kiros_main(int argc, char** argv, const host::ClosedStdFds& closed);

} // namespace kiros
