#include "print/print_screen.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "screen/graphics.h"
#include "platform/keyboard.h"
#include "platform/printer_port.h"

namespace navora {
namespace {

constexpr int BOX_HEIGHT = 22;
constexpr char BOX_WIDEST_TEXT[] = "Pct Done: 100% ";

// The progress box of one print: it stands in the bottom-right corner, which
// the printer reads last, and moves to the top-left corner, read by then, once
// half the page is done. What it covers is saved and put back.
struct ProgressBox {
    int width = 0;
    bool moved = false;
    bool saved = false;  // without the saved screen the box is not drawn
    SavedImage under;
    long shown = -1;  // the percentage it shows: a page has thousands of bands, the box 101 texts
};

// The box after every band; true when Esc asks for the page to end.
bool show_progress(ProgressBox& box, int band, int total) {
    long percent = total > 0 ? static_cast<long>(band) * 100 / total : 100;
    char text[32];
    std::snprintf(text, sizeof text, "Pct Done: %ld%%", percent);
    if (box.saved && (percent != box.shown || (percent >= 50) != box.moved)) {
        box.shown = percent;
        const int max_x = get_max_x();
        const int max_y = get_max_y();
        const int width = box.width;
        if (percent < 50) {
            bar(max_x - width - 1, max_y - 23, max_x, max_y);
            out_text_xy(max_x - width, max_y - 22, text);
            out_text_xy(max_x - width, max_y - 11, "ESC Aborts");
        } else {
            if (!box.moved) {
                box.moved = true;
                put_image(max_x - width - 1, max_y - 23, box.under, COPY_PUT);
                get_image(0, 0, width + 1, 23, box.under);
            }
            bar(0, 0, width, BOX_HEIGHT);
            out_text_xy(0, 0, text);
            out_text_xy(0, 11, "ESC Aborts");
        }
    }
    // Any other key is taken and lost; printing goes on.
    return bios_peek_key() != 0 && bios_read_key() == KEY_ESC;
}

// Scale factors are whole thousandths; anything far outside the driver's
// range is held where truncation is defined.
int truncate_scale(double value) { return static_cast<int>(std::clamp(value, -1.0e6, 1.0e6)); }

}  // namespace

PageRequest graphics_screen_page(const PrinterDefinition& printer, bool landscape) {
    const int max_x = get_max_x();
    const int max_y = get_max_y();
    int x_aspect = 1;
    int y_aspect = 1;
    get_aspect_ratio(x_aspect, y_aspect);
    const float ratio = static_cast<float>(y_aspect) / static_cast<float>(x_aspect);
    const double h = printer.h_resolution;
    const double v = printer.v_resolution;
    PageRequest page;
    page.orientation = landscape ? 1 : 0;
    if (landscape) {
        // The screen's height goes 6.9 inches across the paper.
        page.y_scale = truncate_scale(h * 6900.0 / max_y);
        page.x_scale = truncate_scale(v * ((6.9 / ratio) / max_y) * 1000);
    } else {
        // The screen's width goes 7.8 inches across the paper.
        page.x_scale = truncate_scale(h * 7799.999999992549 / max_x);
        page.y_scale = truncate_scale(v * ((ratio * 7.8) / max_x) * 1000);
    }
    return page;
}

Result<Outcome> print_graphics_screen(const ScreenPrintRequest& request) {
    PrinterDriver driver({&request.printer, 1});
    const char* name = request.port == 0 ? "LPT1" : request.port == 1 ? "LPT2" : "NAVORA.PRN";
    if (!open_printer(driver, name, 1)) {
        close_graph();
        return fail(CANT_OPEN_PRINTER_PORT);
    }

    // The box and the printer both work on the whole screen.
    const ViewportSettings viewport = get_viewport_settings();
    const FillSettings fill = get_fill_settings();
    const int drawing_colour = get_color();
    const int max_x = get_max_x();
    const int max_y = get_max_y();
    set_viewport(0, 0, max_x, max_y, true);

    set_fill_style(SOLID_FILL, 0);
    set_color(request.box_colour);
    ProgressBox box;
    box.width = text_width(BOX_WIDEST_TEXT);
    int left = max_x - box.width - 1;
    if (image_size(left, max_y - 23, max_x, max_y) != 0xFFFF) {
        get_image(left, max_y - 23, max_x, max_y, box.under);
        box.saved = true;
    }

    PageRequest page = graphics_screen_page(driver.record, request.landscape);
    page.progress = [&box](int band, int total) { return show_progress(box, band, total); };
    print_screen_region(driver, page);  // a failure ends the page after its band
    close_printer(driver, true);
    // Bytes the port or the disk did not take are lost: that is reported, not
    // passed over as a printed page.
    const bool lost = status_ends_page(driver.status);

    if (box.saved) put_image(box.moved ? 0 : left, box.moved ? 0 : max_y - 23, box.under, COPY_PUT);
    set_color(drawing_colour);
    set_fill_style(fill.pattern, fill.colour);
    set_viewport(viewport.left, viewport.top, viewport.right, viewport.bottom, viewport.clip);
    if (lost) {
        close_graph();
        return fail(CANT_WRITE_FILE, name);
    }
    return Outcome::Done;
}

Result<Outcome> dump_screen_epson(int port) {
    const ViewportSettings viewport = get_viewport_settings();
    const int width = get_max_x();
    const int height = get_max_y();
    set_viewport(0, 0, width, height, true);
    const int strip = height <= 200 ? 4 : height <= 350 ? 6 : height <= 480 ? 8 : 16;
    const std::uint8_t density = width > 720 ? 7 : width <= 640 ? 4 : 6;

    auto dot = [](int x, int y) { return get_pixel(x, y) != 0; };
    auto column_byte = [&](int x, int y) {
        unsigned byte = 0;
        switch (strip) {
            case 4: {
                static const unsigned bits[4] = {0x80, 0x20, 0x08, 0x02};
                for (int row = 0; row < 4; ++row) {
                    if (dot(x, y + row)) byte |= bits[row];
                }
                break;
            }
            case 6: {
                // Six rows stretched over eight pins: rows 2 and 5 twice.
                static const int rows[8] = {0, 1, 2, 2, 3, 4, 5, 5};
                for (int pin = 0; pin < 8; ++pin) {
                    if (dot(x, y + rows[pin])) byte |= 0x80u >> pin;
                }
                break;
            }
            case 8:
                for (int row = 0; row < 8; ++row) {
                    if (dot(x, y + row)) byte |= 0x80u >> row;
                }
                break;
            default:
                // Sixteen rows squeezed onto eight pins: a pin prints when both rows are dots.
                for (int pin = 0; pin < 8; ++pin) {
                    if (dot(x, y + 2 * pin) && dot(x, y + 2 * pin + 1)) byte |= 0x80u >> pin;
                }
                break;
        }
        return static_cast<std::uint8_t>(byte);
    };

    if (!bios_printer_available(port)) {
        set_viewport(viewport.left, viewport.top, viewport.right, viewport.bottom, viewport.clip);
        close_graph();
        return fail(CANT_OPEN_PRINTER_PORT);
    }
    auto send = [port](std::uint8_t byte) { bios_print_character(port, byte); };
    for (int y = 0; y < height; y += strip) {
        send(0x1B);
        send('1');  // 7/72-inch line spacing
        send(0x1B);
        send('*');
        send(density);
        send(static_cast<std::uint8_t>(width & 0xFF));
        send(static_cast<std::uint8_t>(width >> 8));
        for (int x = 0; x < width; ++x) send(column_byte(x, y));
        send(0x0A);
    }
    send(0x0C);
    send(0x1B);
    send('2');  // back to 1/6-inch line spacing
    set_viewport(viewport.left, viewport.top, viewport.right, viewport.bottom, viewport.clip);
    if (!bios_printer_release(port)) {
        close_graph();
        return fail(CANT_WRITE_FILE, "LPT" + std::to_string(port + 1));
    }
    return Outcome::Done;
}

}  // namespace navora
