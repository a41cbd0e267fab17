// What the libraries the tests preload into a program (fault_hooks.cpp, scratch_hooks.cpp)
// share: the next definition of a call they hook, and the hooks of open, open64, openat and
// openat64 (open_hooks.cpp), which ask the library's own open_refusal before they go on.
#pragma once

#include <dlfcn.h>

namespace testhooks {

// The next definition of the call `name`: the C library's, behind the preloaded one.
template <class Fn> Fn real(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// The errno that an open of `path` (of a folder's, for openat) with `flags` fails with, or 0
// for one that goes through. Each library defines it.
int open_refusal(const char* path, int flags);

} // namespace testhooks
