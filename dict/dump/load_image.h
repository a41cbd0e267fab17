// Puts a dictionary read from a file into the compiler's state, so that the compiler's own
// routines (the listings, the entry order) work on it as on a dictionary just compiled.
#pragma once

#include "image.h"

namespace lexdump {

// Resets the compiler's state to that of a fresh run, keeping where its output and its
// messages go.
void reset_state();

// Resets the compiler's state, then fills the headers, `options` and the store (plain
// layout) from `d`.
void load_image(const Dictionary& d);

} // namespace lexdump
