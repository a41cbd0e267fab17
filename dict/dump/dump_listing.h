// The listing of a dictionary file: its header settings, then every entry in the form of
// the compiler's listing routines.
#pragma once

#include "dict/dump/image.h"

#include <cstdio>
#include <string>

namespace lexdump {

// Prints the listing on `out`; for the two-letter layout the number of entries of each
// cell goes to `err`, as the layout's listing routine prints it.
void print_listing(const Dictionary& d, std::FILE* out, std::FILE* err);

// The listing as text; the cell counts still go to `err`.
std::string listing_of(const Dictionary& d, std::FILE* err);

} // namespace lexdump
