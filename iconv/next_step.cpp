// The next step's conversion function, unmangled and checked (next_step.h).
#include "iconv/next_step.h"

#include <cstdint>
#include <cstring>
#include <dlfcn.h>

namespace iconvmod {

__gconv_fct unmangle(__gconv_fct stored, unsigned long guard) {
    auto value = reinterpret_cast<std::uintptr_t>(stored);
    // The shifts rotate right by 17, which takes back the left rotation, and the xor then takes
    // out the guard. With a guard of 0, a stored 0x20000 gives 1.
    value = (value >> 17 | value << (8 * sizeof value - 17)) ^ guard;
    return reinterpret_cast<__gconv_fct>(value);
}

__gconv_fct next_function(const __gconv_step& next) {
    if (next.__shlib_handle == nullptr)
        return next.__fct;
#if defined(__x86_64__)
    unsigned long guard;
    asm("mov %%fs:0x30, %0" : "=r"(guard));
    __gconv_fct function = unmangle(next.__fct, guard);
    Dl_info info;
    void* address = reinterpret_cast<void*>(function);
    // dladdr finds the nearest symbol at or below an address, so the equality is what refuses a
    // place inside a function.
    if (dladdr(address, &info) != 0 && info.dli_saddr == address && info.dli_sname != nullptr &&
        std::strcmp(info.dli_sname, "gconv") == 0)
        return function;
#endif
    return nullptr;
}

} // namespace iconvmod
