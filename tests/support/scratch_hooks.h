// The hooks a test preloads into a program to reach the harder ways of its replaced output
// (scratch_hooks.cpp): unnamed files missing, or a pause just before the rename.
#pragma once

#include "tests/support/run_program.h"

#include <string>

namespace testsupport {

// Preloads the hooks; `no_tmpfile` makes every unnamed file fail; with `pause_fifo`, the
// program's first rename waits until a writer has opened that FIFO and closed it again.
inline void preload_scratch_hooks(RunOptions& options, bool no_tmpfile,
                                  const std::string& pause_fifo = "") {
    preload_library(options, KIROS_SCRATCH_HOOKS);
    // A string, not the literal: GCC 12 warns falsely (-Wrestrict) of the literal's copy.
    if (no_tmpfile)
        options.env["KIROS_NO_TMPFILE"] = std::string("1");
    if (!pause_fifo.empty())
        options.env["KIROS_PAUSE_AT_RENAME"] = pause_fifo;
}

} // namespace testsupport
