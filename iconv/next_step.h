// The conversion function of the step that follows a module's own in a chain.
//
// glibc keeps the function of a step it loaded from a shared object mangled with its pointer
// guard; the steps built into the C library (no shared object) are kept as they are. A module
// that is not the last step must call the next one itself, so it undoes the mangling the way
// this platform defines it (x86-64: rotate right by 17 bits, then xor with the thread's pointer
// guard) and trusts the result only when the dynamic linker names it as the `gconv` function of
// a loaded object. Anything else (another platform, a changed scheme) is refused: the call fails
// cleanly instead of jumping to a wrong address.
#pragma once

#include <gconv.h>

namespace iconvmod {

// The step's function, or null when it cannot be told.
__gconv_fct next_function(const __gconv_step& next);

// The same for a stored value and a guard, for the tests: what the x86-64 mangling hides.
__gconv_fct unmangle(__gconv_fct stored, unsigned long guard);

} // namespace iconvmod
