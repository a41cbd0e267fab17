// The source writer: a source text that the compiler turns back into the very file a
// dictionary was read from, or, where the file holds something no source can express,
// what that is.
#pragma once

#include "dict/dump/image.h"

#include <string>
#include <string_view>

namespace lexdump {

struct SourceResult {
    bool ok = false;
    std::string text;  // the source, when ok
    std::string error; // else what no source can express, one line without its end
};

// Writes the source for `d`: header keywords for every header setting, then the entries
// in source order (the data area's order; the two-letter stream's order), each value in
// the form the format number makes the compiler choose. Asks the compiler's value encoder
// and entry order (dict/stages.h) to make sure of each choice.
SourceResult write_source(const Dictionary& d);

// `key` with a backslash before each `|`, `/` and `\\`, the bytes the key syntax gives a meaning.
std::string escaped(std::string_view key);

// The key field of a line that gives the one key `key`: escaped, with a backslash before a
// `#` that would begin a comment line, a lone backslash for a key of no bytes.
std::string key_field(std::string_view key);

} // namespace lexdump
