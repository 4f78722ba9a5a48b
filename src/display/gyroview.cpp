#include "display/gyroview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "display/display_ops.h"
#include "display/graphics_start.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "screen/graphics.h"

namespace navora {

namespace {

// Truncation toward zero into a 16-bit origin. A value that does not fit is
// refused rather than wrapped: a wrapped origin shows an unrelated part of the
// drawing.
bool trunc16(double value, std::int16_t& out) {
    double t = std::trunc(value);
    if (!(t >= -32768.0 && t <= 32767.0)) return false;
    out = static_cast<std::int16_t>(t);
    return true;
}

// Sets both origins, or neither.
ViewChange set_origins(double x, double y, double scale, View& view) {
    View next{0, 0, scale};
    if (!trunc16(x, next.origin_x) || !trunc16(y, next.origin_y)) return ViewChange::Refused;
    view = next;
    return ViewChange::Changed;
}

}  // namespace

ViewChange view_after_key(int key, int width, int height, View& view) {
    const double w = width, h = height, s = view.scale;
    const double ox = view.origin_x, oy = view.origin_y;
    switch (key) {
        case '+': return set_origins(ox + w * 0.5 * s, oy + h * 0.5 * s, s * 2, view);
        case '-': return set_origins(ox - w * 0.25 * s, oy - h * 0.25 * s, s * 0.5, view);
        // The drawing moves up, so the part below comes into view.
        case KEY_UP: return set_origins(ox, oy + h * 0.5, s, view);
        case KEY_DOWN: return set_origins(ox, oy - h * 0.5, s, view);
        case KEY_LEFT: return set_origins(ox - w * 0.5, oy, s, view);
        case KEY_RIGHT: return set_origins(ox + w * 0.5, oy, s, view);
        case KEY_HOME: return set_origins(0, h * (s - 1), s, view);  // lower-left corner
        case KEY_END: return set_origins(0, 0, s, view);             // upper-left corner
        case KEY_PGUP: return set_origins(w * (s - 1), h * (s - 1), s, view);
        case KEY_PGDN: return set_origins(w * (s - 1), 0, s, view);
        case KEY_INS: return set_origins(w * (s - 1) * 0.5, h * (s - 1) * 0.5, s, view);
        case KEY_DEL: return set_origins(0, 0, 1, view);
        default: return ViewChange::NotViewKey;
    }
}

ViewChange view_after_window(int x0, int y0, int x1, int y1, int max_x, int max_y, View& view) {
    // Dividing the origins by the scale and multiplying them again loses up to
    // a pixel; an empty window is meant to show the same view, so it keeps it.
    if (x0 == x1 || y0 == y1) return ViewChange::Changed;
    const double s = view.scale;
    View unscaled;
    if (!trunc16(view.origin_x / s, unscaled.origin_x) || !trunc16(view.origin_y / s, unscaled.origin_y)) {
        return ViewChange::Refused;
    }
    std::int16_t corner_x = 0, corner_y = 0;
    if (!trunc16(std::min(x0, x1) / s + unscaled.origin_x, corner_x) ||
        !trunc16(std::min(y0, y1) / s + unscaled.origin_y, corner_y)) {
        return ViewChange::Refused;
    }
    // The whole window fits on the screen with the drawing's proportions kept.
    double factor = std::min(static_cast<double>(max_y) / std::abs(y0 - y1), static_cast<double>(max_x) / std::abs(x0 - x1));
    double scale = factor * s;
    return set_origins(corner_x * scale, corner_y * scale, scale, view);
}

ViewChange view_after_pan(int x0, int y0, int x1, int y1, View& view) {
    const double s = view.scale;
    View unscaled;
    if (!trunc16(view.origin_x / s, unscaled.origin_x) || !trunc16(view.origin_y / s, unscaled.origin_y)) {
        return ViewChange::Refused;
    }
    // A drag to the right shows more of the left.
    std::int16_t moved_x = 0, moved_y = 0;
    if (!trunc16(unscaled.origin_x - (x1 - x0) / s, moved_x) || !trunc16(unscaled.origin_y - (y1 - y0) / s, moved_y)) {
        return ViewChange::Refused;
    }
    return set_origins(moved_x * s, moved_y * s, s, view);
}

namespace {

// ---- the mouse ---------------------------------------------------------------------

// A screen 320 dots wide is tracked by the mouse driver on 640 virtual dots.
bool narrow_screen() { return get_max_x() == 319; }

void read_mouse(int& x, int& y) {
    mouse_position(x, y);
    if (narrow_screen()) x /= 2;
}

void place_mouse(int x, int y) { mouse_set_position(narrow_screen() ? x * 2 : x, y); }

// The driver counts releases since its last query; a query clears the count.
bool released(int button, int& x, int& y) {
    MouseReleases r = mouse_release_count(button);
    if (r.count == 0) return false;
    x = narrow_screen() ? r.x / 2 : r.x;
    y = r.y;
    return true;
}

bool any_release() {
    int x = 0, y = 0;
    bool left = released(LEFT_BUTTON, x, y);
    bool right = released(RIGHT_BUTTON, x, y);
    return left || right;
}

bool set_up_mouse() {
    if (!mouse_reset()) return false;
    // A mode the driver takes for a text mode (mode number 0, as the Hercules
    // card's): the BIOS is told it is CGA graphics, so the driver tracks dots.
    if (get_graph_mode() == 0) {
        set_bios_video_mode_byte(6);
        mouse_reset();
    }
    mouse_show();
    place_mouse(0, 0);
    mouse_hide();
    return true;
}

// ---- the rubber band ---------------------------------------------------------------

enum class Band : std::uint8_t { Rectangle, Line };

void draw_band(Band band, int x0, int y0, int x, int y) {
    if (band == Band::Rectangle) rectangle(x0, y0, x, y);
    else line(x0, y0, x, y);
}

void draw_cross(int x0, int y0) {
    line(x0 - 4, y0, x0 + 5, y0);
    line(x0, y0 - 4, x0, y0 + 5);
}

// Follows the mouse with a rubber band from (x0, y0), drawn in exclusive-or
// so that drawing it again erases it, until a key waits or a button is
// released. Gives true and the final position after a release; false when a
// key ended it. The screen is as it was before.
bool follow_band(Band band, int x0, int y0, int& x1, int& y1) {
    set_write_mode(XOR_PUT);
    set_color(get_max_color());
    set_line_style(SOLID_LINE, 0xFFFF, NORM_WIDTH);
    if (band == Band::Line) draw_cross(x0, y0);
    bool drawn = false;
    int last_x = -1, last_y = -1;
    mouse_show();
    for (;;) {
        if (bios_peek_key() != 0 || any_release()) break;
        int x = 0, y = 0;
        read_mouse(x, y);
        if (!drawn || x != last_x || y != last_y) {
            mouse_hide();
            if (drawn) draw_band(band, x0, y0, last_x, last_y);
            draw_band(band, x0, y0, x, y);
            mouse_show();
            drawn = true;
            last_x = x;
            last_y = y;
        }
        wait_for_input();
    }
    mouse_hide();
    if (drawn) draw_band(band, x0, y0, last_x, last_y);
    if (band == Band::Line) draw_cross(x0, y0);
    set_write_mode(COPY_PUT);
    if (bios_peek_key() != 0) return false;
    read_mouse(x1, y1);
    return true;
}

// ---- the session -------------------------------------------------------------------

enum class Next : std::uint8_t { Redraw, Wait, Key, Leave, Abandon };

struct Session {
    const Options& options;
    DisplayState& state;
    std::FILE* stream = nullptr;
    long start = 0;
    std::string name;
    SlideTitle title;
    // The drawing state of the first drawing: every redraw starts from it, so
    // that lines before a slide's first colour record keep their colour.
    int colour = 0;
    FillSettings fill;
    // How the session ended when it was abandoned: a failure, or Declined.
    Result<Outcome> abandoned = Outcome::Declined;

    // True when `result` is Done; otherwise it is how the session ends.
    bool done(Result<Outcome> result) {
        bool went_on = result && *result == Outcome::Done;
        if (!went_on) abandoned = std::move(result);
        return went_on;
    }

    Next apply(ViewChange change, const View& next) {
        if (change == ViewChange::Refused) {
            console_bell();
            return Next::Wait;
        }
        state.view = next;
        return Next::Redraw;
    }

    bool redraw() {
        if (std::fseek(stream, start, SEEK_SET) != 0) {
            close_graph();
            return done(fail(DAMAGED_SLIDE, name));
        }
        clear_device();
        set_color(colour);
        set_fill_style(fill.pattern, fill.colour);
        return done(draw_slide(stream, "5", title, options, state));
    }

    Next handle_key(int key) {
        switch (key) {
            case '*': return done(print_screen(options)) ? Next::Wait : Next::Abandon;
            case KEY_F1: show_help_overlay(Help::Gyroview, state.mouse_present); return Next::Wait;
            case KEY_ESC: return Next::Wait;
            default: break;
        }
        View next = state.view;
        ViewChange change = view_after_key(key, get_max_x() + 1, get_max_y() + 1, next);
        if (change == ViewChange::NotViewKey) return Next::Leave;
        return apply(change, next);
    }

    // Waits for a key or a button release; a release runs its rubber band.
    Next wait_with_mouse() {
        mouse_show();
        int x0 = 0, y0 = 0;
        Band band = Band::Rectangle;
        bool clicked = false;
        for (;;) {
            if (bios_peek_key() != 0) break;
            if (released(LEFT_BUTTON, x0, y0)) {
                clicked = true;
                break;
            }
            if (released(RIGHT_BUTTON, x0, y0)) {
                band = Band::Line;
                clicked = true;
                break;
            }
            wait_for_input();
        }
        mouse_hide();
        if (!clicked) return Next::Key;
        int x1 = 0, y1 = 0;
        if (!follow_band(band, x0, y0, x1, y1)) return Next::Key;  // the window is dropped
        View next = state.view;
        ViewChange change = band == Band::Rectangle
                                ? view_after_window(x0, y0, x1, y1, get_max_x(), get_max_y(), next)
                                : view_after_pan(x0, y0, x1, y1, next);
        return apply(change, next);
    }

    // The input loop; false when the session was abandoned.
    bool run() {
        for (;;) {
            // Keys typed while the drawing was made are dropped.
            while (bios_peek_key() != 0) bios_read_key();
            Next next = state.mouse_present ? wait_with_mouse() : Next::Key;
            if (next == Next::Key) next = handle_key(bios_read_key());
            switch (next) {
                case Next::Redraw:
                    if (!redraw()) return false;
                    break;
                case Next::Leave: return true;
                case Next::Abandon: return false;
                case Next::Wait:
                case Next::Key: break;
            }
        }
    }
};

}  // namespace

Result<Outcome> gyroview(const GyroviewRequest& request, const Options& options, DisplayState& state) {
    Result<OpenedSlide> slide = open_slide_source(request.source);
    if (!slide) return slide.error();
    // An entry goes by its library's path (".SLB" forced), its name and its position.
    std::string name = !request.source.entry ? slide->name
                                             : slide->library + ":" + slide->name + "(" + std::to_string(slide->position) + ")";
    Session session{options, state, slide->file.get(), slide->start, name, slide_title(name, request.titles)};
    if (auto opened = open_graphics(options); !opened) return opened;
    state.mouse_present = set_up_mouse();

    session.colour = get_color();
    session.fill = get_fill_settings();
    if (auto drawn = draw_slide(session.stream, "-", session.title, options, state); !drawn) return drawn;
    if (!session.run()) return session.abandoned;
    close_graph();
    return Outcome::Done;
}

}  // namespace navora
