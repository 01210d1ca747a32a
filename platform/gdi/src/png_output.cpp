// PNG files of pixels, for people to look at what the tests drew.
#include "sorrelin/gdi/testing.h"

#include <png.h>

#include <cstring>
#include <vector>

// Packs 0x00RRGGBB pixels into three bytes each and has libpng write them as an RGB file. stride
// counts pixels, not bytes, and what a row holds beyond width is skipped.
BOOL SorrelinWritePng(const char* path, const DWORD* pixels, int width, int height, int stride) {
    if (!path || !pixels || width <= 0 || height <= 0 || stride < width) return FALSE;
    std::vector<png_byte> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const DWORD p = pixels[static_cast<size_t>(y) * stride + x];
            png_byte* o = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            // Red goes first and the top byte is dropped: 0x00336699 becomes 33 66 99.
            o[0] = static_cast<png_byte>(p >> 16);
            o[1] = static_cast<png_byte>(p >> 8);
            o[2] = static_cast<png_byte>(p);
        }
    png_image image;
    // libpng's simplified API needs the structure zeroed, its opaque pointer above all, before the
    // version is set.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    const int ok = png_image_write_to_file(&image, path, 0, rgb.data(), width * 3, nullptr);
    png_image_free(&image);
    return ok ? TRUE : FALSE;
}
