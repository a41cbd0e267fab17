// The hooks a test preloads into a program to reach the harder ways of its replaced output
// (scratch_hooks.cpp): unnamed files missing, or a signal just before the rename.
#pragma once

#include "tests/support/run_program.h"

#include <string>

namespace testsupport {

// Preloads the hooks; `no_tmpfile` makes every unnamed file fail, `signal_at_rename` (when not
// 0) is raised just before the program's first rename.
inline void preload_scratch_hooks(RunOptions& options, bool no_tmpfile, int signal_at_rename = 0) {
    options.env["LD_PRELOAD"] = KIROS_SCRATCH_HOOKS;
    // The preloaded library comes before the sanitizer runtime of a sanitized build.
    options.env["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=1";
    if (no_tmpfile)
        options.env["KIROS_NO_TMPFILE"] = "1";
    if (signal_at_rename != 0)
        options.env["KIROS_SIGNAL_AT_RENAME"] = std::to_string(signal_at_rename);
}

} // namespace testsupport
