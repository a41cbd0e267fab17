// A PNG file read back through libpng as RGB pixels, for the tests of the pictures that
// `kiros show --png` saves (library testsupport_png, which links libpng).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct PngPixels {
    unsigned width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // three bytes a pixel, row after row from the top
};

// The pixels of the file at `path`, or nothing when it is no PNG.
std::optional<PngPixels> read_png(const std::string& path);

} // namespace testsupport
