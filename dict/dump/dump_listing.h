// The listing of a dictionary file: its header settings, then every entry in the form of
// the compiler's listing routines.
#pragma once

#include "image.h"

namespace lexdump {

// Prints the listing on `lex::G.out`. Loads `d` into the compiler's state (the listing
// routines read it from there).
void print_listing(const Dictionary& d);

} // namespace lexdump
