// A library that whole-program tests preload (LD_PRELOAD, its path in KIROS_FAULT_HOOKS) to make
// chosen calls of a program fail, for the messages of failures a test cannot cause from
// outside. KIROS_FAULTS lists the failures, separated by ';', each "CALL NAME ERRNO":
//   open NAME        open, open64, openat, openat64 of NAME
//   unlink NAME      unlink, unlinkat of NAME
//   setenv NAME      setenv of the variable NAME (returns -1)
//   iconv_open NAME  iconv_open from or to the charset NAME (returns (iconv_t) -1)
//   calloc N         calloc of N bytes in all (returns a null pointer)
//   new N            operator new of N bytes or more (throws std::bad_alloc)
// A NAME of a path is the whole path when it holds a '/', else the start of the path's last
// part ("new-" fails "new-Ab12Cd" in any folder). Calls the C library makes inside itself (an
// fopen's open) are not seen. Without KIROS_FAULTS every call goes through.
#include "tests/support/open_hooks.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <new>
#include <string_view>
#include <unistd.h>

namespace {

using testhooks::real;

// The part of `path` a fault names.
bool path_matches(std::string_view name, std::string_view path) {
    if (name.find('/') != std::string_view::npos)
        return path == name;
    const std::size_t slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return last.substr(0, name.size()) == name;
}

// The number `digits` writes, or SIZE_MAX when they are no number.
std::size_t number_of(std::string_view digits) {
    std::size_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return SIZE_MAX;
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    return digits.empty() ? SIZE_MAX : n;
}

// The errno of the first fault of `call` whose name `matches`, or 0. Reads the variable in place
// at every call: calloc may come before anything of this library is set up.
template <class Match> int fault_for(std::string_view call, Match matches) {
    const char* faults = std::getenv("KIROS_FAULTS");
    if (faults == nullptr)
        return 0;
    std::string_view rest = faults;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        std::string_view fault = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t first = fault.find(' ');
        const std::size_t second = fault.rfind(' ');
        if (first == std::string_view::npos || second == first)
            continue;
        if (fault.substr(0, first) != call || !matches(fault.substr(first + 1, second - first - 1)))
            continue;
        const std::size_t error = number_of(fault.substr(second + 1));
        return error > 0 && error < 4096 ? static_cast<int>(error) : EIO;
    }
    return 0;
}

int path_fault(std::string_view call, const char* path) {
    return fault_for(call, [path](std::string_view name) {
        return path != nullptr && path_matches(name, path);
    });
}

} // namespace

int testhooks::open_refusal(const char* path, int) {
    return path_fault("open", path);
}

extern "C" {

int unlink(const char* path) {
    if (const int error = path_fault("unlink", path)) {
        errno = error;
        return -1;
    }
    return real<int (*)(const char*)>("unlink")(path);
}

int unlinkat(int dir, const char* path, int flags) {
    if (const int error = path_fault("unlink", path)) {
        errno = error;
        return -1;
    }
    return real<int (*)(int, const char*, int)>("unlinkat")(dir, path, flags);
}

int setenv(const char* variable, const char* value, int overwrite) {
    const int error = fault_for("setenv", [variable](std::string_view name) {
        return variable != nullptr && name == variable;
    });
    if (error != 0) {
        errno = error;
        return -1;
    }
    return real<int (*)(const char*, const char*, int)>("setenv")(variable, value, overwrite);
}

iconv_t iconv_open(const char* to, const char* from) {
    const int error = fault_for("iconv_open", [to, from](std::string_view name) {
        return (to != nullptr && name == to) || (from != nullptr && name == from);
    });
    if (error != 0) {
        errno = error;
        return reinterpret_cast<iconv_t>(-1);
    }
    return real<iconv_t (*)(const char*, const char*)>("iconv_open")(to, from);
}

// No dlsym here: the dynamic loader itself may call calloc while it looks a name up. A block is
// taken from malloc and cleared, as calloc gives it.
void* calloc(std::size_t count, std::size_t size) {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    const int error =
        fault_for("calloc", [bytes](std::string_view name) { return number_of(name) == bytes; });
    if (error != 0) {
        errno = error;
        return nullptr;
    }
    void* p = std::malloc(bytes != 0 ? bytes : 1);
    if (p != nullptr)
        std::memset(p, 0, bytes);
    return p;
}

} // extern "C"

// A program that runs out of memory in C++ learns it from operator new.
void* operator new(std::size_t size) {
    const int error = fault_for("new", [size](std::string_view name) {
        const std::size_t least = number_of(name);
        return least != SIZE_MAX && size >= least;
    });
    if (error != 0)
        throw std::bad_alloc();
    using New = void* (*)(std::size_t);
    static const New next = real<New>("_Znwm");
    return next(size);
}
