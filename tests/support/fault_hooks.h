// The hooks a test preloads into a program to make chosen calls fail (fault_hooks.cpp): an open
// of a name, an unlink, a setenv, an iconv_open or a calloc of a size, each with its errno, or
// an operator new of at least a size, which throws.
#pragma once

#include "tests/support/run_program.h"

#include <string>
#include <vector>

namespace testsupport {

struct CallFault {
    std::string call; // "open", "unlink", "setenv", "iconv_open", "calloc" or "new"
    std::string name; // a path (whole with a '/', else the start of its last part), a variable,
                      // a charset, a number of bytes
    int error = 0;    // the errno it fails with
};

// Preloads the hooks into the run of `options`, failing each of `faults`.
inline void preload_fault_hooks(RunOptions& options, const std::vector<CallFault>& faults) {
    std::string list;
    for (const CallFault& f : faults)
        list += (list.empty() ? "" : ";") + f.call + " " + f.name + " " + std::to_string(f.error);
    preload_library(options, KIROS_FAULT_HOOKS);
    options.env["KIROS_FAULTS"] = list;
}

} // namespace testsupport
