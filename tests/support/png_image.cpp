/*
 * Loads a palette PNG with libpng into an IndexedImage, holding one palette number per dot plus
 * the palette as 0xRRGGBB, and counts dots in rectangles of it. read_indexed_png fills the image;
 * count and drawn then read it through at, over a rectangle clamped to the image.
 */
#include "support/png_image.h"

#include <png.h>

#include <cstdio>

namespace navora::test {

// The rectangle is clamped to the image: left -5 and right 3 on a width of 10 scan x 0 to 3, and
// an empty or inverted rectangle gives 0.
int IndexedImage::count(int colour, int left, int top, int right, int bottom) const {
    int n = 0;
    for (int y = std::max(0, top); y <= std::min(height - 1, bottom); ++y) {
        for (int x = std::max(0, left); x <= std::min(width - 1, right); ++x) n += at(x, y) == colour;
    }
    return n;
}

int IndexedImage::drawn(int left, int top, int right, int bottom) const {
    int n = 0;
    for (int y = std::max(0, top); y <= std::min(height - 1, bottom); ++y) {
        for (int x = std::max(0, left); x <= std::min(width - 1, right); ++x) n += at(x, y) != 0;
    }
    return n;
}

std::optional<IndexedImage> read_indexed_png(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    IndexedImage image;
    // libpng reports read errors by longjmp back to this setjmp, which then returns nonzero, so
    // the same cleanup runs as for a failed create.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return std::nullopt;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return std::nullopt;
    }
    // Depths 1, 2 and 4 are unpacked to one byte per dot, so each row fills exactly width bytes.
    if (png_get_bit_depth(png, info) < 8) png_set_packing(png);
    png_read_update_info(png, info);
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    png_colorp palette = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &palette, &entries);
    image.palette_size = entries;
    for (int i = 0; i < entries; ++i) {
        image.palette.push_back(static_cast<std::uint32_t>(palette[i].red) << 16 |
                                static_cast<std::uint32_t>(palette[i].green) << 8 | palette[i].blue);
    }
    // Sizes are computed in size_t so that width times height cannot overflow int; the rows are
    // then read in order, one after another, into the buffer.
    image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) png_read_row(png, image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return image;
}

}  // namespace navora::test
