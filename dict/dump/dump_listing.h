// The listing of a dictionary file: its header settings, then every entry in the form of
// the compiler's listing routines.
#pragma once

#include "image.h"

namespace lexdump {

// Prints the listing on `lex::G.out`; for the two-letter layout the number of entries of
// each cell goes to `lex::G.err`, as the layout's listing routine prints it. Loads `d` into
// the compiler's state (the listing routines read the settings from there).
void print_listing(const Dictionary& d);

} // namespace lexdump
