// Copies a finished text into a caller's buffer only when it fits with its terminator.
#pragma once

#include <cstring>
#include <span>

// text holds length bytes (it may contain zero bytes). Returns length, or leaves an empty
// string in out when the text does not fit.
inline int fit_text(std::span<char> out, const char* text, int length) {
    if (length < 0)
        return -1;
    if (static_cast<std::size_t>(length) >= out.size()) {
        if (!out.empty())
            out[0] = 0;
        return length;
    }
    std::memcpy(out.data(), text, static_cast<std::size_t>(length) + 1);
    return length;
}
