// A picture of the screen written as a PNG file, colour-mapped with the PC's 16 colours, through
// libpng.
#pragma once

#include "kiros/picture.h"

#include <cstdio>
#include <string>

namespace kiros {

// Writes the picture to out as a PNG whose palette is pc_palette. False, with libpng's message
// in error, when it cannot be written.
bool write_png(std::FILE* out, const Picture& picture, std::string& error);

} // namespace kiros
