// The compile's messages of failure: written as they happen, the first one kept.
#include "dict/failure.h"

#include "dict/compiler.h"

#include <cstdarg>
#include <cstdio>

namespace lex {

int fail(Compiler& c, Fault fault, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string message(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    std::vsnprintf(message.data(), message.size() + 1, format, again);
    va_end(again);
    std::fwrite(message.data(), 1, message.size(), c.err);
    std::fputc('\n', c.err);
    if (c.failure.fault == Fault::none)
        c.failure = Failure{fault, std::move(message)};
    return 0;
}

} // namespace lex
