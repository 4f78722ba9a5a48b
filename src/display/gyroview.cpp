#include "display/gyroview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/display_ops.h"
#include "display/graphics_start.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/command_state.h"
#include "library/catalog.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "screen/graphics.h"
#include "platform/keyboard.h"
#include "slide/renderer.h"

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
ViewChange set_origins(double x, double y, double scale, GyroView& view) {
    GyroView next{0, 0, scale};
    if (!trunc16(x, next.origin_x) || !trunc16(y, next.origin_y)) return ViewChange::Refused;
    view = next;
    return ViewChange::Changed;
}

}  // namespace

ViewChange view_after_key(int key, int width, int height, GyroView& view) {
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

ViewChange view_after_window(int x0, int y0, int x1, int y1, int max_x, int max_y, GyroView& view) {
    // Dividing the origins by the scale and multiplying them again loses up to
    // a pixel; an empty window is meant to show the same view, so it keeps it.
    if (x0 == x1 || y0 == y1) return ViewChange::Changed;
    const double s = view.scale;
    GyroView unscaled;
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

ViewChange view_after_pan(int x0, int y0, int x1, int y1, GyroView& view) {
    const double s = view.scale;
    GyroView unscaled;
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
        if (peek_key() != 0 || any_release()) break;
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
    if (peek_key() != 0) return false;
    read_mouse(x1, y1);
    return true;
}

// ---- the session -------------------------------------------------------------------

enum class Next : std::uint8_t { Redraw, Wait, Key, Leave, Abandon };

struct Session {
    std::FILE* stream = nullptr;
    long start = 0;
    std::string title;
    // The drawing state of the first drawing: every redraw starts from it, so
    // that lines before a slide's first colour record keep their colour.
    int colour = 0;
    FillSettings fill;

    GyroView view() const { return {view_origin_x, view_origin_y, view_scale}; }

    Next apply(ViewChange change, const GyroView& next) {
        if (change == ViewChange::Refused) {
            console_bell();
            return Next::Wait;
        }
        view_origin_x = next.origin_x;
        view_origin_y = next.origin_y;
        view_scale = next.scale;
        return Next::Redraw;
    }

    // False when the drawing was refused (reported, the screen closed).
    bool redraw() {
        if (std::fseek(stream, start, SEEK_SET) != 0) {
            close_graph();
            report_error(DAMAGED_SLIDE, title);
            return false;
        }
        clear_device();
        set_color(colour);
        set_fill_style(fill.pattern, fill.colour);
        return render_slide(stream, "5", title, 1);
    }

    Next handle_key(int key) {
        switch (key) {
            case '*': return print_shown_screen() ? Next::Wait : Next::Abandon;
            case KEY_F1: show_help_overlay(HELP_GYROVIEW); return Next::Wait;
            case KEY_ESC: return Next::Wait;
            default: break;
        }
        GyroView next = view();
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
            if (peek_key() != 0) break;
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
        GyroView next = view();
        ViewChange change = band == Band::Rectangle
                                ? view_after_window(x0, y0, x1, y1, get_max_x(), get_max_y(), next)
                                : view_after_pan(x0, y0, x1, y1, next);
        return apply(change, next);
    }

    // The input loop; gives false when the operation was abandoned after a report.
    bool run() {
        for (;;) {
            // Keys typed while the drawing was made are dropped.
            while (peek_key() != 0) read_key();
            Next next = mouse_present ? wait_with_mouse() : Next::Key;
            if (next == Next::Key) next = handle_key(read_key());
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

// Opens the slide of slot 2, or the library entry of slots 2 and 3 for the
// menu shell; false when that was reported.
bool open_view(FilePtr& file, Session& session) {
    if (!entry_mode) {
        session.title = base_name(slot(2));
        slide_path = force_extension(slot(2), ".SLD");
        file = dos_open_read(slide_path);
        if (!file) {
            report_error(CANT_OPEN_SLIDE);
            return false;
        }
        session.stream = file.get();
        return true;
    }
    file = open_library(slot(2));
    if (!file) return false;
    long position = 0;
    switch (catalog_find(file.get(), slot(3), &position)) {
        case CatalogResult::Found: break;
        case CatalogResult::NotFound: report_error(ENTRY_TO_VIEW_MISSING); return false;
        case CatalogResult::Damaged: report_error(DAMAGED_LIBRARY, library_path); return false;
    }
    session.start = static_cast<long>(current_entry.offset);
    if (std::fseek(file.get(), session.start, SEEK_SET) != 0) {
        report_error(DAMAGED_LIBRARY, library_path);
        return false;
    }
    // The library as the shell selected it: its path with ".SLB".
    session.title = library_path + ":" + entry_name(current_entry) + "(" + std::to_string(position) + ")";
    session.stream = file.get();
    return true;
}

}  // namespace

void gyroview() {
    if (!argument_count_in(3, 6)) return;
    FilePtr file;
    Session session;
    if (!open_view(file, session)) return;
    if (!open_graphics()) return;
    mouse_present = set_up_mouse();

    session.colour = get_color();
    session.fill = get_fill_settings();
    if (!render_slide(session.stream, "-", session.title, 1)) return;
    if (!session.run()) return;

    close_graph();
    // The shell's menus take the mouse back on the text screen.
    if (menu_mode && mouse_present) mouse_reset();
}

}  // namespace navora
