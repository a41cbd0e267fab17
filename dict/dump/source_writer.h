// The source writer: a source text that the compiler turns back into the very file a
// dictionary was read from, or, where the file holds something no source can express,
// what that is.
#pragma once

#include "dump/image.h"

#include <string>

namespace lexdump {

struct SourceResult {
    bool ok = false;
    std::string text;  // the source, when ok
    std::string error; // else what no source can express, one line without its end
};

// Writes the source for `d`: header keywords for every header setting, then the entries
// in source order (the data area's order; the two-letter stream's order), each value in
// the form the format number makes the compiler choose. Runs the compiler's value encoder
// and entry order, on a compiler record of its own, to make sure of each choice.
SourceResult write_source(const Dictionary& d);

} // namespace lexdump
