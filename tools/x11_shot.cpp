// Writes the whole X screen as a binary PPM file, for the window test.
//   x11_shot OUTPUT.ppm   (the display comes from DISPLAY)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

// Reads the root window's size, fetches its whole image with every plane in ZPixmap form, and then
// writes the PPM header and three bytes per pixel, row by row from the top.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: x11_shot OUTPUT.ppm\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_shot: cannot open the display\n");
        return 1;
    }
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return 1;
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) return 1;
    std::fprintf(out, "P6\n%d %d\n255\n", attributes.width, attributes.height);
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            // Each mask is applied before its fixed shift, so the colours come out right when the
            // red, green and blue masks are 0xFF0000, 0xFF00 and 0xFF.
            unsigned char rgb[3] = {static_cast<unsigned char>((pixel & image->red_mask) >> 16),
                                    static_cast<unsigned char>((pixel & image->green_mask) >> 8),
                                    static_cast<unsigned char>(pixel & image->blue_mask)};
            std::fwrite(rgb, 1, 3, out);
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    // The exit status reflects only the close of the output file.
    return std::fclose(out) == 0 ? 0 : 1;
}
