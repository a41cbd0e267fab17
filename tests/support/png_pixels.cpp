// PNG files read back for tests.
#include "tests/support/png_pixels.h"

#include <png.h>

namespace testsupport {

// Decodes in libpng's two simplified steps: the header fills in the size, then the PNG_FORMAT_RGB
// request has the pixels converted to three 8-bit samples each; failure of either step gives
// nullopt.
std::optional<PngPixels> read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    PngPixels out;
    out.width = image.width;
    out.height = image.height;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) == 0)
        return std::nullopt;
    return out;
}

} // namespace testsupport
