#include "slide/renderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>
#include <string>

#include "core/errors.h"
#include "core/files.h"
#include "core/command_state.h"
#include "core/settings.h"
#include "platform/console.h"
#include "screen/graphics.h"
#include "platform/keyboard.h"
#include "slide/slide_file.h"
#include "platform/text_case.h"

namespace navora {

// Before any drawing has set a view, zoom "5" shows the whole slide.
std::int16_t view_origin_x = 0;
std::int16_t view_origin_y = 0;
double view_scale = 1.0;
bool mouse_present = false;

namespace {

// Slide colours 0 to 15 on the screen's palette.
constexpr int SCREEN_COLOUR[16] = {0, 12, 14, 10, 11, 9, 13, 15, 8, 4, 6, 2, 3, 1, 5, 7};

struct ZoomView {
    char mode;
    int origin_x_halves;  // origins in half screens (W/2, H/2 units)
    int origin_y_halves;
    double scale;
};

// Origins in units of half a screen, so that W/2, 3W/2 and 5W/2 are exact
// integer divisions as in the table.
constexpr ZoomView ZOOM_TABLE[] = {
    {'A', 0, 0, 2}, {'B', 2, 0, 2}, {'C', 1, 1, 2}, {'D', 0, 2, 2}, {'E', 2, 2, 2},
    {'F', 0, 0, 4}, {'G', 2, 0, 4}, {'H', 1, 1, 4}, {'I', 0, 2, 4}, {'J', 2, 2, 4},
    {'K', 4, 0, 4}, {'L', 6, 0, 4}, {'M', 5, 1, 4}, {'N', 4, 2, 4}, {'O', 6, 2, 4},
    {'P', 3, 3, 4}, {'Q', 0, 4, 4}, {'R', 2, 4, 4}, {'S', 1, 5, 4}, {'T', 0, 6, 4},
    {'U', 2, 6, 4}, {'V', 4, 4, 4}, {'W', 6, 4, 4}, {'X', 5, 5, 4}, {'Y', 4, 6, 4},
    {'Z', 6, 6, 4},
};

char zoom_character(std::string_view zoom) {
    return zoom.empty() ? '\0' : upper_ascii(zoom[0]);
}

// Half screens: k x W / 2 with the table's integer division.
std::int16_t halves(int k, int size) { return static_cast<std::int16_t>(k * size / 2); }

// A mapped coordinate. Kept in full (not wrapped to 16 bits) so that lines
// running far off the screen at large magnifications are clipped, not folded
// back across it.
int to_screen(double value) {
    value = std::clamp(value, -1.0e9, 1.0e9);
    return static_cast<int>(std::trunc(value));
}

// The mapping, evaluated in the order of its formula so that the end points
// of the slide land exactly on the screen's edges.
struct Mapping {
    double max_x, max_y;
    double high_x, high_y;
    double scale;
    double origin_x, origin_y;

    int x(int sx) const { return to_screen(sx * scale * max_x / high_x - origin_x); }
    int y(int sy) const { return to_screen((max_y - sy * max_y / high_y) * scale - origin_y); }
};

int capped(int colour) { return colour > get_max_color() ? 15 : colour; }

void set_slide_colour(int c) {
    int max_colour = get_max_color();
    if (c > max_colour) c = 15;
    if (max_colour == 1) c = 6;
    // Palette numbers above 15 exist only on a 256-colour screen; there the
    // CAD colour numbers 16 to 255 are the palette numbers themselves.
    int screen = c < 16 ? SCREEN_COLOUR[c] : c;
    set_color(screen);
    set_fill_style(SOLID_FILL, screen);
}

void write_name(char zoom, std::string_view title, int name_form) {
    int max_x = get_max_x(), max_y = get_max_y();
    int x = 10, y = 2;
    if (zoom == '2') {
        x = max_x / 2 + 10;
    } else if (zoom == '3') {
        y = max_y / 2 + 2;
    } else if (zoom == '4') {
        x = max_x / 2 + 10;
        y = max_y / 2 + 2;
    }
    set_color(program_settings.normal_color);
    set_fill_style(SOLID_FILL, 0);
    set_bk_color(0);
    std::string text = !menu_mode && name_form == 1 ? base_name(title) : std::string(title);
    bar(x, y, x + text_width(text) + 2, y + 10);
    out_text_xy(x, y, text);
}

}  // namespace

bool set_zoom_view(std::string_view zoom, int width, int height) {
    char mode = zoom_character(zoom);
    switch (mode) {
        case '\0':
        case '-':
            view_origin_x = view_origin_y = 0;
            view_scale = 1;
            return true;
        case '1':
        case '2':
        case '3':
        case '4': {
            int quarter = mode - '1';
            view_origin_x = static_cast<std::int16_t>((quarter & 1) ? std::trunc(width * -0.5) : 0);
            view_origin_y = static_cast<std::int16_t>((quarter & 2) ? std::trunc(height * -0.5) : 0);
            view_scale = 0.5;
            return true;
        }
        case '5': return true;
        default: break;
    }
    for (const ZoomView& z : ZOOM_TABLE) {
        if (z.mode == mode) {
            view_origin_x = halves(z.origin_x_halves, width);
            view_origin_y = halves(z.origin_y_halves, height);
            view_scale = z.scale;
            return true;
        }
    }
    return false;
}

bool render_slide(std::FILE* stream, std::string_view zoom, std::string_view title, int name_form) {
    int max_x = get_max_x(), max_y = get_max_y();
    SlideFile slide;
    if (!open_slide(slide, stream) || slide.header.high_x == 0 || slide.header.high_y == 0) {
        // A header cut short, or a screen of no width or height: nothing can be mapped.
        close_graph();
        report_error(DAMAGED_SLIDE, name_form == 1 ? base_name(title) : std::string(title));
        return false;
    }
    if (!set_zoom_view(zoom, max_x + 1, max_y + 1)) {
        close_graph();
        report_error(INVALID_ZOOM_MODE);
        return false;
    }
    Mapping map{static_cast<double>(max_x), static_cast<double>(max_y),
                static_cast<double>(slide.header.high_x), static_cast<double>(slide.header.high_y),
                view_scale, static_cast<double>(view_origin_x), static_cast<double>(view_origin_y)};

    SlideRecord record;
    GraphPoint points[MAX_FILL_VERTICES + 1];
    for (;;) {
        if (peek_key() != 0) {
            int key = read_key();
            if (key == KEY_F1) show_help_overlay(HELP_DRAWING);
            else if (key == KEY_ESC) break;
        }
        // Data that ends early or a fill that cannot be read ends the drawing as
        // the end record would.
        if (read_slide_record(slide, record) != SlideRead::Record) break;
        switch (record.kind) {
            case RecordKind::Vector:
            case RecordKind::OffsetVector:
            case RecordKind::CommonEndpoint:
                line(map.x(record.from.x), map.y(record.from.y), map.x(record.to.x), map.y(record.to.y));
                break;
            case RecordKind::SolidFill: {
                int n = record.vertex_count;
                for (int i = 0; i < n; ++i) points[i] = {map.x(record.vertices[i].x), map.y(record.vertices[i].y)};
                points[n] = points[0];
                fill_poly(n + 1, points);
                break;
            }
            case RecordKind::Colour: set_slide_colour(record.colour); break;
            case RecordKind::End: break;
        }
    }
    if (show_names) write_name(zoom_character(zoom), title, name_form);
    return true;
}

int read_key() { return bios_read_key(); }
int peek_key() { return bios_peek_key(); }

void show_help_overlay(int kind) {
    int max_x = get_max_x(), max_y = get_max_y();
    int colour = get_color();
    LineSettings style = get_line_settings();
    FillSettings fill = get_fill_settings();
    int at_x = get_x(), at_y = get_y();
    auto restore = [&] {
        set_color(colour);
        set_line_style(style.style, style.pattern, style.thickness);
        set_fill_style(fill.pattern, fill.colour);
        move_to(at_x, at_y);
    };

    int left = max_x / 2 - 175, right = left + 350;
    int top = max_y <= 200 ? 10 : max_y / 4;
    int bottom = top + 180;
    if (mouse_present) {
        bottom = top + 189;
        top -= 10;
    }

    SavedImage saved;
    const char* refusal = nullptr;
    if (image_size(left, top, right, bottom) == 0xFFFF) {
        refusal = "Image too big!";
    } else {
        try {
            get_image(left, top, right, bottom, saved);
        } catch (const std::bad_alloc&) {
            refusal = "Not enough memory!";
        }
    }
    if (refusal) {
        out_text_xy(0, 20, refusal);
        console_bell();
        restore();
        return;
    }

    set_fill_style(SOLID_FILL, 0);
    bar(left, top, right, bottom);
    set_line_style(SOLID_LINE, 0xFFFF, NORM_WIDTH);
    set_color(capped(program_settings.menu_graphics_color));
    rectangle(left + 1, top + 4, right - 1, bottom - 1);
    bar(max_x / 2 - 20, top + 4, max_x / 2 + 18, top + 6);
    set_color(capped(program_settings.bold_color));
    out_text_xy(max_x / 2 - 17, top, "Help");
    set_color(capped(program_settings.normal_color));

    int x = left + 20;
    const char* closing = "   >>> Hit any key to continue <<<";
    auto row = [&](int k) { return top + 10 + 9 * k; };
    if (kind == HELP_GYROVIEW) {
        static const char* const LINES[] = {
            "Key          Function",
            "-----------  --------------------------",
            "Up Arrow     Pan up one half screen",
            "Down Arrow   Pan down one half scrren",
            "Left Arrow   Pan left one half screen",
            "Right Arrow  Pan right one half screen",
            "Keypad +     Zoom in",
            "Keypad -     Zoom out",
            "Home         Upper left corner",
            "End          Lower left corner",
            "PgUp         Upper right corner",
            "PgDn         Lower right corner",
            "Ins          Center",
            "Del          Restore initial view",
            "Return       Leave display mode",
            "*            Dump image to printer",
            "Left Button  Zoom Window",
            "Right Button Pan",
        };
        int count = mouse_present ? 18 : 16;
        auto kind1_row = [&](int k) { return k == 0 ? top + 10 : top + 14 + 9 * k; };
        for (int k = 0; k < count; ++k) out_text_xy(x, kind1_row(k), LINES[k]);
        out_text_xy(x, kind1_row(count - 1 + 2), closing);
    } else if (kind == HELP_DRAWING) {
        static const char* const LINES[] = {
            "Navora is generating a drawing on ", "on the screen.  You can abort this",
            "process by hitting the ESC key after", "exiting this screen.  Otherwise, when",
            "the drawing completes, you may hit the", "help key again for the available", "options.",
        };
        int last = 6;
        for (int k = 0; k <= 6; ++k) out_text_xy(x, row(k), LINES[k]);
        if (mouse_present) {
            out_text_xy(x, row(8), "Your mouse will be active on the");
            out_text_xy(x, row(9), "graphics screen.");
            last = 9;
        }
        out_text_xy(x, row(last + 3), closing);
    } else if (kind == HELP_BROWSING) {
        static const char* const LINES[] = {
            "Navora is browsing a slide library",
            "You may use the following keys:",
            "",
            "Up Arrow     Ahead one slide",
            "Down Arrow   Back one slide",
            "PgUp         Ahead ten slides",
            "PgDn         Back ten slides",
            "Home         First slide",
            "End          Last slide",
            "Return       Return to menu",
            "*            Dump image to printer",
            "Any other    Ahead one slide",
        };
        for (int k = 0; k < 12; ++k) out_text_xy(x, row(k), LINES[k]);
        out_text_xy(x, row(11 + 3), closing);
    }

    read_key();
    put_image(left, top, saved, COPY_PUT);
    restore();
}

}  // namespace navora
