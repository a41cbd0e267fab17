// Sources the whole-program tests share, and the banner every lexforge run opens with.
#pragma once

#include <string>

namespace lextest {

// What lexforge writes on standard error before anything else.
inline const std::string kBanner =
    "KIROS Dictionary Compilar, Ver 0.99. (C) 2026 Kiros Authors.\n\n";

// The largest legal dictionary: 15000 entries in a data area of 65500 bytes (9500 records of
// 4 bytes, 5500 of 5), after the header lines `header`.
inline std::string largest_source(const std::string& header = "") {
    std::string source = header + "ENTRY_BEGIN:\n";
    for (int i = 0; i < 15000; i++) {
        std::string key(1, static_cast<char>('a' + i % 26));
        if (i >= 9500)
            key += static_cast<char>('a' + i / 26 % 26);
        source += key + " = \xB0" + static_cast<char>(0xA1 + i % 94) + "\n";
    }
    return source;
}

} // namespace lextest
