#include "slide/renderer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "screen/graphics.h"
#include "slide/slide_file.h"
#include "platform/text_case.h"

namespace navora {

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

// The view of a zoom mode on a screen of `width` x `height` pixels; nothing
// for an invalid mode.
std::optional<View> zoom_view(std::string_view zoom, int width, int height, const View& current) {
    char mode = zoom_character(zoom);
    switch (mode) {
        case '\0':
        case '-': return View{};
        case '1':
        case '2':
        case '3':
        case '4': {
            int quarter = mode - '1';
            return View{static_cast<std::int16_t>((quarter & 1) ? std::trunc(width * -0.5) : 0),
                        static_cast<std::int16_t>((quarter & 2) ? std::trunc(height * -0.5) : 0), 0.5};
        }
        case '5': return current;
        default: break;
    }
    for (const ZoomView& z : ZOOM_TABLE) {
        if (z.mode == mode) return View{halves(z.origin_x_halves, width), halves(z.origin_y_halves, height), z.scale};
    }
    return std::nullopt;
}

}  // namespace

Rendered render_slide(std::FILE* stream, std::string_view zoom, View& view, StopCheck stop) {
    int max_x = get_max_x(), max_y = get_max_y();
    SlideFile slide;
    if (!open_slide(slide, stream) || slide.header.high_x == 0 || slide.header.high_y == 0) return Rendered::Damaged;
    std::optional<View> zoomed = zoom_view(zoom, max_x + 1, max_y + 1, view);
    if (!zoomed) return Rendered::InvalidZoom;
    view = *zoomed;
    Mapping map{static_cast<double>(max_x), static_cast<double>(max_y),
                static_cast<double>(slide.header.high_x), static_cast<double>(slide.header.high_y),
                view.scale, static_cast<double>(view.origin_x), static_cast<double>(view.origin_y)};

    SlideRecord record;
    GraphPoint points[MAX_FILL_VERTICES + 1];
    while (!stop()) {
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
    return Rendered::Drawn;
}

}  // namespace navora
