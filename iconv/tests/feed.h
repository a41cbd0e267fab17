// Feeding text to a conversion as programs feed iconv(3): in pieces of a given size (what a
// piece leaves incomplete goes in front of the next), into an output buffer of a given size
// (emptied whenever it fills), then the flush call. Through the system's iconv(3) with the built
// modules (GCONV_PATH), or through a module's step in this process, called as glibc calls it.
#pragma once

#include "iconv/conversion.h"

#include <cstddef>
#include <gconv.h>
#include <string>
#include <string_view>

namespace iconvtest {

struct feeding {
    std::size_t piece = 0;   // bytes given at a time; 0: all at once
    std::size_t room = 4096; // the output buffer
    bool go_on = false;      // after an EILSEQ that took its whole piece (//IGNORE), go on
};

struct converted {
    std::string out;
    int error = 0;       // 0, or the errno of the first failure that stopped the feed (E2BIG
                         // when the buffer cannot hold the next unit)
    std::size_t at = 0;  // with an error: the input bytes taken before it
    int eilseq_seen = 0; // EILSEQ results that did not stop the feed (go_on)
    std::size_t irreversible = 0;
};

// Through iconv_open(to, from).
converted through_iconv(const std::string& to, const std::string& from, std::string_view in,
                        feeding how = {});

// Gives `step` the names of `conv` and runs the step's gconv_init on it, offering only `conv`, as
// glibc starts a step; gives what that returns.
int init_step_of(__gconv_step& step, const iconvmod::conversion& conv);

// Through the step of `conv` as the only step of a conversion, as glibc runs it; `ignore` sets
// the IGNORE flag, `translit` the TRANSLIT flag.
converted through_step(const iconvmod::conversion& conv, std::string_view in, feeding how = {},
                       bool ignore = false, bool translit = false);

// Bytes written with C escapes, for messages.
std::string shown(std::string_view bytes);

} // namespace iconvtest
