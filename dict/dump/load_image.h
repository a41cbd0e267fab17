// Puts a dictionary read from a file into a compiler's record, so that the compiler's own
// routines (the listings, the entry order) work on it as on a dictionary just compiled.
#pragma once

#include "dict/dump/image.h"

#include "dict/compiler.h"

namespace lexdump {

// Fills the headers, `options` and the store (plain layout) of `c` from `d`, the store's
// blocks allocated where they are not yet.
void load_image(lex::Compiler& c, const Dictionary& d);

} // namespace lexdump
