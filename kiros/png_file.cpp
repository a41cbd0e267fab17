// The PNG writer: libpng's simplified interface, a colour-mapped image of the 16 PC colours.
#include "kiros/png_file.h"

#include <png.h>

namespace kiros {

bool write_png(std::FILE* out, const Picture& picture, std::string& error) {
    // libpng's simplified interface needs the struct zeroed, its opaque pointer null, before the
    // version is set.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture_width;
    image.height = picture_height;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = pc_palette.size();
    // Three bytes an entry, in the red, green, blue order that PNG_FORMAT_RGB_COLORMAP names.
    std::array<std::uint8_t, 3 * pc_palette.size()> colormap{};
    for (std::size_t i = 0; i < pc_palette.size(); ++i) {
        colormap[3 * i] = pc_palette[i].r;
        colormap[3 * i + 1] = pc_palette[i].g;
        colormap[3 * i + 2] = pc_palette[i].b;
    }
    // The 0 asks for no conversion to 8 bits; the row stride is picture_width because each pixel
    // is one byte.
    int ok = png_image_write_to_stdio(&image, out, 0, picture.pixels.data(), picture_width,
                                      colormap.data());
    if (ok == 0 || PNG_IMAGE_FAILED(image)) {
        error = image.message[0] != '\0' ? image.message : "libpng failed";
        png_image_free(&image);
        return false;
    }
    png_image_free(&image);
    return true;
}

} // namespace kiros
