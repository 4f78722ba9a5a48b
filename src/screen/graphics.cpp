/*
 * Emulates a graphics library on an in-memory screen of one byte per dot, which the presenter
 * shows and the snapshot saves. init_graph picks a Mode from the adapter named in the environment
 * and the driver and mode asked for. reset_state copies that Mode into graphics_screen, builds the
 * 256-entry palette and resets the drawing state. The drawing calls take viewport-relative
 * coordinates, add the viewport's corner, clip against the rectangle apply_clip derived, write
 * dots and raise the screen's change counter. Nothing draws until init_graph has opened the
 * screen; close_graph takes a snapshot and closes it.
 */
#include "screen/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "screen/font8x8.h"
#include "platform/keyboard.h"
#include "screen/presenter.h"
#include "screen/snapshot.h"
#include "platform/text_case.h"

namespace navora {

// The one screen every call here draws into and describes; changed() raises its counter after each
// drawing call.
GraphicsScreen graphics_screen;

// Colour values as 0xRRGGBB for palette numbers 0 to 15; shown_colour also takes the background
// colour from this table.
const std::array<std::uint32_t, 16> PC_COLOURS = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

// A fixed screen description for one driver and mode; reset_state copies it into graphics_screen
// and the drawing state.
struct Mode {
    Adapter adapter;
    int driver;
    int mode;
    int width;
    int height;
    int max_colour;
    // get_aspect_ratio hands this out with 10000 as the y aspect, so CGA's 4167 gives a ratio of
    // 0.4167.
    int x_aspect;  // against a y aspect of 10000
};

// A max_colour of 1 marks a two-colour screen: shown_colour shows every set dot white, and
// image_size counts one bit per dot.
const Mode CGA_MODE{Adapter::Cga, CGA_DRIVER, CGA_HI, 640, 200, 1, 4167};
const Mode EGA_MODE{Adapter::Ega, EGA_DRIVER, EGA_HI, 640, 350, 15, 7750};
const Mode VGA_MODE{Adapter::Vga, VGA_DRIVER, VGA_HI, 640, 480, 15, 10000};
const Mode HERCULES_MODE{Adapter::Hercules, HERCULES_DRIVER, HERCULES_HI, 720, 348, 1, 6444};
// Reached only by asking for IBM8514_DRIVER with one of these two modes; detection picks VGA_MODE
// on an 8514 machine.
const Mode IBM8514_LO_MODE{Adapter::Ibm8514, IBM8514_DRIVER, IBM8514_LO, 640, 480, 255, 10000};
const Mode IBM8514_HI_MODE{Adapter::Ibm8514, IBM8514_DRIVER, IBM8514_HI, 1024, 768, 255, 10000};

// The drawing state of the library.
struct State {
    // The last error, kept until graph_result reads it and sets it back to GR_OK.
    int result = GR_OK;
    int colour = 15;
    int background = 0;
    FillSettings fill{SOLID_FILL, 15};
    // The 8-row mask fill_span uses: the row is chosen by absolute y & 7 and the bit by absolute x
    // & 7, highest bit leftmost. user_rows keeps the last set_fill_pattern rows, so USER_FILL can
    // bring them back after another style.
    std::uint8_t fill_rows[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::uint8_t user_rows[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    LineSettings line_style;
    int write_mode = COPY_PUT;
    ViewportSettings viewport;
    int x = 0, y = 0;  // the current position, viewport-relative
    int x_aspect = 10000;
    // The clipping rectangle, absolute.
    int clip_left = 0, clip_top = 0, clip_right = -1, clip_bottom = -1;
};
State state;

// A 256-colour screen keeps all 8 bits of a colour; the others keep 4, so set_color(18) on VGA
// stores 2.
int colour_mask() { return graphics_screen.max_colour > 15 ? 0xFF : 0x0F; }

// Must run after every change of viewport or mode, because the drawing calls read only the clip
// fields. With clipping on, the rectangle is the viewport cut to the screen; with it off, the
// whole screen. If right < left the rectangle is empty and nothing draws.
void apply_clip() {
    GraphicsScreen& s = graphics_screen;
    const ViewportSettings& v = state.viewport;
    s.view_left = v.left;
    s.view_top = v.top;
    s.view_right = v.right;
    s.view_bottom = v.bottom;
    if (v.clip) {
        state.clip_left = std::max(0, v.left);
        state.clip_top = std::max(0, v.top);
        state.clip_right = std::min(s.width - 1, v.right);
        state.clip_bottom = std::min(s.height - 1, v.bottom);
    } else {
        state.clip_left = 0;
        state.clip_top = 0;
        state.clip_right = s.width - 1;
        state.clip_bottom = s.height - 1;
    }
}

// No bounds check: callers clip first. Rows are width bytes apart.
inline std::uint8_t* pixel_at(int ax, int ay) {
    return graphics_screen.pixels.data() + static_cast<std::size_t>(ay) * static_cast<std::size_t>(graphics_screen.width) +
           static_cast<std::size_t>(ax);
}

inline bool inside_clip(int ax, int ay) {
    return ax >= state.clip_left && ax <= state.clip_right && ay >= state.clip_top && ay <= state.clip_bottom;
}

// One dot of a line, absolute coordinates, in the write mode.
inline void plot(int ax, int ay, std::uint8_t colour) {
    // The write mode applies only here, so only lines, rectangles and polygon outlines can
    // exclusive-or; fills, dots, text and bar copy.
    if (!inside_clip(ax, ay)) return;
    std::uint8_t* p = pixel_at(ax, ay);
    if (state.write_mode == XOR_PUT) *p = static_cast<std::uint8_t>(*p ^ colour);
    else *p = colour;
}

// A run of fill dots on one row, absolute and clipped here, in the fill style.
void fill_span(int ay, int ax0, int ax1) {
    // Coordinates are absolute; swapped ends are put in order before clipping.
    if (ay < state.clip_top || ay > state.clip_bottom) return;
    if (ax0 > ax1) std::swap(ax0, ax1);
    ax0 = std::max(ax0, state.clip_left);
    ax1 = std::min(ax1, state.clip_right);
    if (ax0 > ax1) return;
    std::uint8_t* p = pixel_at(ax0, ay);
    auto colour = static_cast<std::uint8_t>(state.fill.colour);
    std::uint8_t row = state.fill_rows[ay & 7];
    // A full mask row writes the whole run at once; otherwise each dot takes the fill colour where
    // its mask bit is set and colour 0 where it is clear (mask 0xAA gives dot x = 1 the bit 0x40,
    // which is clear, so 0).
    if (row == 0xFF) {
        std::memset(p, colour, static_cast<std::size_t>(ax1 - ax0 + 1));
    } else {
        for (int ax = ax0; ax <= ax1; ++ax, ++p) *p = (row & (0x80 >> (ax & 7))) ? colour : 0;
    }
}

// The classic integer line: both end points drawn, the line pattern advancing
// one bit per dot.
void draw_line_absolute(int x1, int y1, int x2, int y2) {
    // Walked from one chosen end, so that a line covers the same dots whichever
    // way round it is given (an exclusive-or line drawn again erases itself).
    long long dx = std::llabs(static_cast<long long>(x2) - x1), dy = std::llabs(static_cast<long long>(y2) - y1);
    // Ties count as x-major. After the swap the major coordinate grows along the walk, while the
    // minor one may go either way.
    bool x_major = dx >= dy;
    if (x_major ? x2 < x1 : y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    auto colour = static_cast<std::uint8_t>(state.colour);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    // A thick line adds one dot on each side across the major axis; the reject test and the clip
    // bounds below are widened by one so those side dots are still drawn near the edges.
    int widen = state.line_style.thickness == THICK_WIDTH ? 1 : 0;
    // Nothing of it can show: skip the walk.
    if (std::max(x1, x2) + widen < state.clip_left || std::min(x1, x2) - widen > state.clip_right ||
        std::max(y1, y2) + widen < state.clip_top || std::min(y1, y2) - widen > state.clip_bottom) {
        return;
    }
    std::uint16_t pattern = state.line_style.pattern;
    bool solid = pattern == 0xFFFF;
    // Fast path: a solid thin line wholly inside the clip in copy mode.
    if (solid && !widen && state.write_mode == COPY_PUT && std::min(x1, x2) >= state.clip_left &&
        std::max(x1, x2) <= state.clip_right && std::min(y1, y2) >= state.clip_top &&
        std::max(y1, y2) <= state.clip_bottom) {
        const int width = graphics_screen.width;
        std::uint8_t* p = pixel_at(x1, y1);
        const std::ptrdiff_t step_x = sx, step_y = static_cast<std::ptrdiff_t>(sy) * width;
        const int major = static_cast<int>(x_major ? dx : dy), minor = static_cast<int>(x_major ? dy : dx);
        const std::ptrdiff_t step_major = x_major ? step_x : step_y, step_minor = x_major ? step_y : step_x;
        // Bresenham with err starting at major/2: major 4, minor 1 draws minor offsets 0, 0, 0, 1,
        // 1, since err falls from 2 to -1 on the third step.
        int err = major / 2;
        for (int i = 0; i <= major; ++i) {
            *p = colour;
            p += step_major;
            err -= minor;
            if (err < 0) {
                err += major;
                p += step_minor;
            }
        }
        return;
    }

    // The general walk, along the major axis from step `first` to `last`: the
    // steps outside the clip are skipped by computing the walk's state at the
    // first visible step, so a line far larger than the screen costs only
    // its visible part and still covers exactly the dots of the whole walk.
    const long long major = x_major ? dx : dy, minor = x_major ? dy : dx;
    const long long major0 = x_major ? x1 : y1, minor0 = x_major ? y1 : x1;
    const int major_step = x_major ? sx : sy, minor_step = x_major ? sy : sx;
    // The major- and minor-axis clip bounds, widened for thick lines; plot still clips each dot
    // exactly.
    const long long major_low = (x_major ? state.clip_left : state.clip_top) - widen;
    const long long major_high = (x_major ? state.clip_right : state.clip_bottom) + widen;
    const long long minor_low = (x_major ? state.clip_top : state.clip_left) - widen;
    const long long minor_high = (x_major ? state.clip_bottom : state.clip_right) + widen;
    // Minor steps taken after i major steps.
    auto minor_steps = [&](long long i) {
        // How often err went below 0 in the first i steps: the ceiling of (i·minor −
        // major/2)/major, or 0. For major 4, minor 1 it gives 0 at i = 2 and 1 at i = 3, as the
        // fast path does.
        long long need = i * minor - major / 2;
        return need <= 0 ? 0 : (need + major - 1) / major;
    };
    auto minor_at = [&](long long i) { return minor0 + minor_step * minor_steps(i); };
    long long first = 0, last = major;
    // The steps whose major coordinate lies within the bounds: with major0 = −100 and a low bound
    // of 0, first becomes 100.
    if (major_step > 0) {
        first = std::max(first, major_low - major0);
        last = std::min(last, major_high - major0);
    } else {
        first = std::max(first, major0 - major_high);
        last = std::min(last, major0 - major_low);
    }
    if (first > last) return;
    // The minor coordinate moves one way only: find where it is inside.
    auto inside_from = [&](long long i) {  // has reached the clip on the minor axis
        return minor_step > 0 ? minor_at(i) >= minor_low : minor_at(i) <= minor_high;
    };
    auto inside_until = [&](long long i) {  // has not yet left it
        return minor_step > 0 ? minor_at(i) <= minor_high : minor_at(i) >= minor_low;
    };
    // The smallest step in [first, last + 1) whose minor coordinate has reached the bounds; it is
    // last + 1 if none has.
    long long low = first, high = last + 1;
    while (low < high) {
        long long mid = low + (high - low) / 2;
        if (inside_from(mid)) high = mid;
        else low = mid + 1;
    }
    first = low;
    // The largest step in [first − 1, last] whose minor coordinate has not left the bounds yet; if
    // first > last afterwards, the line misses the clip.
    low = first - 1;
    high = last;
    while (low < high) {
        long long mid = high - (high - low) / 2;
        if (inside_until(mid)) low = mid;
        else high = mid - 1;
    }
    last = low;
    if (first > last) return;

    long long k = minor_steps(first);
    // err and the coordinates are what the walk from step 0 would hold at step `first`, so the
    // dots match an unclipped walk.
    long long err = major / 2 - first * minor + k * major;
    long long m = major0 + major_step * first, n = minor0 + minor_step * k;
    // Step 0 uses pattern bit 15, step 1 bit 14, and so on, so dashes stay in place when the start
    // is clipped away: first = 17 begins at bit 14.
    int bit = static_cast<int>((15 - first % 16 + 16) % 16);
    for (long long i = first; i <= last; ++i) {
        bool on = solid || ((pattern >> bit) & 1);
        bit = (bit + 15) & 15;
        if (on) {
            int px = static_cast<int>(x_major ? m : n), py = static_cast<int>(x_major ? n : m);
            plot(px, py, colour);
            if (widen) {
                if (x_major) {
                    plot(px, py - 1, colour);
                    plot(px, py + 1, colour);
                } else {
                    plot(px - 1, py, colour);
                    plot(px + 1, py, colour);
                }
            }
        }
        m += major_step;
        err -= minor;
        if (err < 0) {
            err += major;
            n += minor_step;
        }
    }
}

// Runs on every successful init_graph, even with the screen already open, so every dot goes back
// to 0 and the drawing state is reset.
void reset_state(const Mode& mode) {
    GraphicsScreen& s = graphics_screen;
    s.adapter = mode.adapter;
    s.driver = mode.driver;
    s.mode = mode.mode;
    s.width = mode.width;
    s.height = mode.height;
    s.max_colour = mode.max_colour;
    s.pixels.assign(static_cast<std::size_t>(mode.width) * static_cast<std::size_t>(mode.height), 0);
    for (int i = 0; i < 16; ++i) s.palette[static_cast<std::size_t>(i)] = PC_COLOURS[static_cast<std::size_t>(i)];
    // Palette numbers above 15 on a 256-colour screen: the CAD program's colour
    // numbers 16 to 249 as a wheel of 24 hues in 5 shades and 2 saturations,
    // then 6 greys.
    for (int c = 16; c < 256; ++c) {
        std::uint32_t rgb;
        // Colours 250 to 255 are greys of 51, 91, 131, 171, 211 and 251 in each channel.
        if (c >= 250) {
            auto grey = static_cast<std::uint32_t>(51 + (c - 250) * 40);
            rgb = grey << 16 | grey << 8 | grey;
        } else {
            // Hue is 15° per ten colour numbers: 16–19 give 0°, 240–249 give 345°. Value follows
            // pairs of final digits, and odd numbers get half saturation. The standard HSV-to-RGB
            // sectors follow. Colour 16 has hue 0, value 0.5 and saturation 1, so red is 0.5·255,
            // truncated to 127: 0x7F0000.
            double hue = (c / 10 - 1) * 15.0;
            static const double SHADES[5] = {1.0, 0.8, 0.6, 0.5, 0.3};
            double value = SHADES[(c % 10) / 2];
            double saturation = (c % 2) ? 0.5 : 1.0;
            double h = hue / 60.0;
            int sector = static_cast<int>(h) % 6;
            double f = h - static_cast<int>(h);
            double p = value * (1 - saturation), q = value * (1 - saturation * f), t = value * (1 - saturation * (1 - f));
            double r = 0, g = 0, b = 0;
            switch (sector) {
                case 0: r = value; g = t; b = p; break;
                case 1: r = q; g = value; b = p; break;
                case 2: r = p; g = value; b = t; break;
                case 3: r = p; g = q; b = value; break;
                case 4: r = t; g = p; b = value; break;
                default: r = value; g = p; b = q; break;
            }
            rgb = static_cast<std::uint32_t>(r * 255) << 16 | static_cast<std::uint32_t>(g * 255) << 8 |
                  static_cast<std::uint32_t>(b * 255);
        }
        s.palette[static_cast<std::size_t>(c)] = rgb;
    }
    // The default drawing and fill colour is the mode's highest: 1, 15 or 255.
    state.colour = mode.max_colour;
    state.background = 0;
    state.fill = {SOLID_FILL, mode.max_colour};
    std::memset(state.fill_rows, 0xFF, sizeof state.fill_rows);
    state.line_style = {};
    state.write_mode = COPY_PUT;
    state.viewport = {0, 0, mode.width - 1, mode.height - 1, true};
    state.x = state.y = 0;
    state.x_aspect = mode.x_aspect;
    apply_clip();
    ++s.changes;
}

void changed() { ++graphics_screen.changes; }

// Ctrl-Break closes the graphics screen. From the signal handler only the
// presenter's own async-signal-safe restorer runs; a break from the key script
// (no signal) closes the screen properly, writing its last snapshot.
void close_on_break() {
    if (!in_break_signal()) close_graph();
}

}  // namespace

// ---- adapters --------------------------------------------------------------------

Adapter installed_adapter() {
    // Read case-insensitively; if it is unset, empty or unknown, the adapter is VGA. MCGA counts
    // as CGA.
    const char* value = std::getenv("NAVORA_ADAPTER");
    if (!value || !*value) return Adapter::Vga;
    std::string name = lower_ascii(value);
    if (name == "ega") return Adapter::Ega;
    if (name == "cga" || name == "mcga") return Adapter::Cga;
    if (name == "hercules" || name == "herc") return Adapter::Hercules;
    if (name == "8514") return Adapter::Ibm8514;
    if (name == "none") return Adapter::None;
    return Adapter::Vga;
}

// Only checks the number: a known driver comes back unchanged, anything else gives
// GR_INVALID_DRIVER; nothing is recorded.
int register_graphics_driver(int driver) {
    switch (driver) {
        case CGA_DRIVER:
        case EGA_DRIVER:
        case VGA_DRIVER:
        case HERCULES_DRIVER:
        case IBM8514_DRIVER: return driver;
        default: return GR_INVALID_DRIVER;
    }
}

// Every failure stores its code in state.result, returns it and leaves the screen as it was.
// Except for the 8514, each driver has exactly one mode, and a named driver must match the
// adapter; a VGA driver is also accepted beside an 8514.
int init_graph(int driver, int mode) {
    Adapter adapter = installed_adapter();
    const Mode* chosen = nullptr;
    if (driver == DETECT) {
        switch (adapter) {
            case Adapter::Cga: chosen = &CGA_MODE; break;
            case Adapter::Ega: chosen = &EGA_MODE; break;
            case Adapter::Vga:
            case Adapter::Ibm8514: chosen = &VGA_MODE; break;  // an 8514 sits beside a VGA
            case Adapter::Hercules: chosen = &HERCULES_MODE; break;
            case Adapter::None: break;
        }
        if (!chosen) return state.result = GR_NOT_DETECTED;
    } else if (driver == IBM8514_DRIVER) {
        if (adapter != Adapter::Ibm8514) return state.result = GR_NOT_DETECTED;
        if (mode == IBM8514_LO) chosen = &IBM8514_LO_MODE;
        else if (mode == IBM8514_HI) chosen = &IBM8514_HI_MODE;
        else return state.result = GR_INVALID_MODE;
    } else {
        // A driver asked for by name must match the adapter present.
        const Mode* wanted = nullptr;
        switch (driver) {
            case CGA_DRIVER: wanted = &CGA_MODE; break;
            case EGA_DRIVER: wanted = &EGA_MODE; break;
            case VGA_DRIVER: wanted = &VGA_MODE; break;
            case HERCULES_DRIVER: wanted = &HERCULES_MODE; break;
            default: return state.result = GR_INVALID_DRIVER;
        }
        bool present = wanted->adapter == adapter ||
                       (wanted->adapter == Adapter::Vga && adapter == Adapter::Ibm8514);
        if (!present) return state.result = GR_NOT_DETECTED;
        if (mode != wanted->mode) return state.result = GR_INVALID_MODE;
        chosen = wanted;
    }
    // The presenter opens its graphics view only on the first open; a repeat init_graph resets the
    // screen and presents it again.
    bool was_open = graphics_screen.open;
    register_screen_restorer(close_on_break);
    reset_state(*chosen);
    // The BIOS records the mode; a Hercules card is not known to the BIOS and
    // leaves its monochrome text mode there.
    switch (chosen->adapter) {
        case Adapter::Cga: set_bios_video_mode_byte(6); break;
        case Adapter::Ega: set_bios_video_mode_byte(0x10); break;
        case Adapter::Hercules: set_bios_video_mode_byte(7); break;
        default: set_bios_video_mode_byte(0x12); break;
    }
    graphics_screen.open = true;
    if (!was_open) presenter().open_graphics();
    presenter().present();
    return state.result = GR_OK;
}

// Reading the result clears it, so a second call returns GR_OK.
int graph_result() {
    int result = state.result;
    state.result = GR_OK;
    return result;
}

void close_graph() {
    if (!graphics_screen.open) return;
    take_snapshot();
    presenter().close_graphics();
    graphics_screen.open = false;
    // Hercules goes back to monochrome text mode 7 and every other adapter to mode 3.
    set_bios_video_mode_byte(graphics_screen.adapter == Adapter::Hercules ? 7 : 3);
}

bool graphics_is_open() { return graphics_screen.open; }

int get_driver() { return graphics_screen.driver; }
int get_graph_mode() { return graphics_screen.mode; }
int get_max_x() { return graphics_screen.width - 1; }
int get_max_y() { return graphics_screen.height - 1; }
int get_max_color() { return graphics_screen.max_colour; }

void get_aspect_ratio(int& x_aspect, int& y_aspect) {
    x_aspect = state.x_aspect;
    y_aspect = 10000;
}

// Number 0 always shows as the background colour, whatever the palette holds, so set_bk_color
// recolours every 0 dot without touching the dots.
std::uint32_t shown_colour(int palette_number) {
    const GraphicsScreen& s = graphics_screen;
    if (palette_number == 0) return PC_COLOURS[static_cast<std::size_t>(state.background & 15)];
    if (s.max_colour == 1) return 0xFFFFFF;  // a two-colour screen shows every set dot white
    return s.palette[static_cast<std::size_t>(palette_number & 0xFF)];
}

// ---- state -----------------------------------------------------------------------

void set_color(int colour) { state.colour = colour & colour_mask(); }
int get_color() { return state.colour; }

// Only the solid, empty and user patterns exist here; every other pattern
// number fills solid.
void set_fill_style(int pattern, int colour) {
    // The pattern number is stored as given, even when it fills solid. EMPTY_FILL forces colour 0,
    // so its fills clear to the background. USER_FILL takes the last rows given to
    // set_fill_pattern, which are all set until one is given; reset_state does not clear them.
    state.fill = {pattern, colour & colour_mask()};
    if (pattern == USER_FILL) {
        std::memcpy(state.fill_rows, state.user_rows, sizeof state.fill_rows);
        return;
    }
    if (pattern == EMPTY_FILL) state.fill.colour = 0;
    std::memset(state.fill_rows, 0xFF, sizeof state.fill_rows);
}

// Keeps the rows for later USER_FILL use and makes them the current fill at once.
void set_fill_pattern(const std::uint8_t rows[8], int colour) {
    std::memcpy(state.user_rows, rows, sizeof state.user_rows);
    std::memcpy(state.fill_rows, rows, sizeof state.fill_rows);
    state.fill = {USER_FILL, colour & colour_mask()};
}

FillSettings get_fill_settings() { return state.fill; }

// Only the low four bits are kept; changed() runs because shown_colour reads the background.
void set_bk_color(int colour) {
    state.background = colour & 15;
    changed();
}
int get_bk_color() { return state.background; }

void set_line_style(int style, std::uint16_t pattern, int thickness) {
    // Style 0 is solid, 1 draws two dots on and two off, and any style other than USERBIT_LINE is
    // clamped to 0–3. Bit 15 of the pattern is the first dot of every line.
    static const std::uint16_t PATTERNS[4] = {0xFFFF, 0xCCCC, 0xF1F8, 0xF8F8};
    state.line_style.style = style;
    state.line_style.pattern = style == USERBIT_LINE ? pattern : PATTERNS[std::clamp(style, 0, 3)];
    // Any thickness other than THICK_WIDTH draws one dot wide.
    state.line_style.thickness = thickness == THICK_WIDTH ? THICK_WIDTH : NORM_WIDTH;
}

LineSettings get_line_settings() { return state.line_style; }

// Any mode other than XOR_PUT means copy.
void set_write_mode(int mode) { state.write_mode = mode == XOR_PUT ? XOR_PUT : COPY_PUT; }
int get_write_mode() { return state.write_mode; }

// The current position goes back to the viewport's corner. The corners are not checked, so a
// viewport with right < left gives an empty clip when clipping is on.
void set_viewport(int left, int top, int right, int bottom, bool clip) {
    state.viewport = {left, top, right, bottom, clip};
    state.x = state.y = 0;
    apply_clip();
}

ViewportSettings get_viewport_settings() { return state.viewport; }

// ---- drawing ---------------------------------------------------------------------

void move_to(int x, int y) {
    state.x = x;
    state.y = y;
}
int get_x() { return state.x; }
int get_y() { return state.y; }

// Lines are clipped to the clip rectangle and drawn in the colour, style, thickness and write
// mode. The change counter rises even when no dot shows.
void line(int x1, int y1, int x2, int y2) {
    if (!graphics_screen.open) return;
    int ox = state.viewport.left, oy = state.viewport.top;
    draw_line_absolute(x1 + ox, y1 + oy, x2 + ox, y2 + oy);
    changed();
}

// The position moves even when the screen is closed and nothing is drawn.
void line_to(int x, int y) {
    line(state.x, state.y, x, y);
    state.x = x;
    state.y = y;
}

void rectangle(int left, int top, int right, int bottom) {
    line(left, top, right, top);
    line(right, top, right, bottom);
    line(right, bottom, left, bottom);
    line(left, bottom, left, top);
}

// Points are viewport-relative. Rows outside the clip are skipped before scanning, and the inside
// is filled even-odd between sorted pairs of crossings. At most 64 crossings are kept per row;
// later edges are dropped.
void fill_poly(int count, const GraphPoint* points) {
    if (!graphics_screen.open || count < 1) return;
    int ox = state.viewport.left, oy = state.viewport.top;
    int low = points[0].y, high = points[0].y;
    for (int i = 1; i < count; ++i) {
        low = std::min(low, points[i].y);
        high = std::max(high, points[i].y);
    }
    low = std::max(low, state.clip_top - oy);
    high = std::min(high, state.clip_bottom - oy);
    // Scan lines through the dot centres; an edge covers the rows from its
    // upper end up to (not including) its lower end, so shared vertices count once.
    int crossings[64];
    for (int y = low; y <= high; ++y) {
        int found = 0;
        for (int i = 0; i < count && found < 64; ++i) {
            const GraphPoint& a = points[i];
            const GraphPoint& b = points[(i + 1) % count];
            if (a.y == b.y) continue;
            const GraphPoint& top = a.y < b.y ? a : b;
            const GraphPoint& bottom = a.y < b.y ? b : a;
            // Horizontal edges give no crossing. A vertex where one edge ends and the next begins
            // is counted once. The lowest row of the polygon gets no fill, only the outline drawn
            // below.
            if (y < top.y || y >= bottom.y) continue;
            long numerator = static_cast<long>(y - top.y) * (bottom.x - top.x);
            long span = bottom.y - top.y;
            // Rounded to the nearest dot, halves away from the edge's start.
            long offset = numerator >= 0 ? (2 * numerator + span) / (2 * span) : -((-2 * numerator + span) / (2 * span));
            crossings[found++] = top.x + static_cast<int>(offset);
        }
        std::sort(crossings, crossings + found);
        for (int k = 0; k + 1 < found; k += 2) fill_span(y + oy, crossings[k] + ox, crossings[k + 1] + ox);
    }
    // The edges, in the drawing colour and line style.
    for (int i = 0; i < count; ++i) {
        const GraphPoint& a = points[i];
        const GraphPoint& b = points[(i + 1) % count];
        draw_line_absolute(a.x + ox, a.y + oy, b.x + ox, b.y + oy);
    }
    changed();
}

// Fills only, with no outline, in the fill style and in copy mode whatever the write mode is; the
// corners may come in either order.
void bar(int left, int top, int right, int bottom) {
    if (!graphics_screen.open) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    int ox = state.viewport.left, oy = state.viewport.top;
    for (int y = top; y <= bottom; ++y) fill_span(y + oy, left + ox, right + ox);
    changed();
}

// Clears every dot to 0 and resets the viewport to the whole screen with clipping on, and the
// position to its corner.
void clear_device() {
    if (!graphics_screen.open) return;
    std::fill(graphics_screen.pixels.begin(), graphics_screen.pixels.end(), 0);
    state.viewport = {0, 0, graphics_screen.width - 1, graphics_screen.height - 1, true};
    apply_clip();
    state.x = state.y = 0;
    changed();
}

// Clears the viewport cut to the screen, whether clipping is on or off, and moves the position to
// the viewport's corner.
void clear_viewport() {
    if (!graphics_screen.open) return;
    const ViewportSettings& v = state.viewport;
    int left = std::max(0, v.left), right = std::min(graphics_screen.width - 1, v.right);
    for (int y = std::max(0, v.top); y <= std::min(graphics_screen.height - 1, v.bottom); ++y) {
        if (left <= right) std::memset(pixel_at(left, y), 0, static_cast<std::size_t>(right - left + 1));
    }
    state.x = state.y = 0;
    changed();
}

// Copies the masked colour whatever the write mode; the change counter rises even when the dot is
// clipped.
void put_pixel(int x, int y, int colour) {
    if (!graphics_screen.open) return;
    int ax = x + state.viewport.left, ay = y + state.viewport.top;
    if (inside_clip(ax, ay)) *pixel_at(ax, ay) = static_cast<std::uint8_t>(colour & colour_mask());
    changed();
}

// ---- text ------------------------------------------------------------------------

void out_text_xy(int x, int y, std::string_view text) {
    // Each byte of the text is an 8×8 glyph whose top-left corner is at (x, y). Only set glyph
    // dots are written, in the drawing colour and always as copies, so the dots between them keep
    // what was there. A glyph row with no dots is skipped at once.
    if (!graphics_screen.open) return;
    auto colour = static_cast<std::uint8_t>(state.colour);
    int ax = x + state.viewport.left, ay = y + state.viewport.top;
    for (char c : text) {
        const std::uint8_t* rows = FONT_8X8[static_cast<unsigned char>(c)];
        for (int r = 0; r < 8; ++r) {
            std::uint8_t bits = rows[r];
            for (int b = 0; bits && b < 8; ++b) {
                if (bits & (0x80 >> b) && inside_clip(ax + b, ay + r)) *pixel_at(ax + b, ay + r) = colour;
            }
        }
        ax += 8;
    }
    changed();
}

void out_text(std::string_view text) {
    out_text_xy(state.x, state.y, text);
    // Moves the position 8 dots to the right for each byte.
    state.x += text_width(text);
}

int text_width(std::string_view text) { return 8 * static_cast<int>(text.size()); }
int text_height(std::string_view) { return 8; }

// ---- images ----------------------------------------------------------------------

unsigned image_size(int left, int top, int right, int bottom) {
    // The size of the packed format for the screen's colours, plus 6, capped at 0xFFFF. For
    // example, 16×10 dots on VGA take 4·2·10 + 6 = 86, and a full 640×480 VGA screen is capped.
    long width = std::labs(static_cast<long>(right) - left) + 1;
    long height = std::labs(static_cast<long>(bottom) - top) + 1;
    long bytes;
    if (graphics_screen.max_colour > 15) bytes = width * height;             // a byte per dot
    else if (graphics_screen.max_colour > 1) bytes = 4 * ((width + 7) / 8) * height;  // four planes
    else bytes = ((width + 7) / 8) * height;
    bytes += 6;  // the size words and the library's own slack
    return bytes >= 0xFFFF ? 0xFFFFu : static_cast<unsigned>(bytes);
}

// The image holds one byte per dot, row by row, width × height bytes, whatever image_size
// reported; the corners may come in either order.
void get_image(int left, int top, int right, int bottom, SavedImage& image) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    image.width = right - left + 1;
    image.height = bottom - top + 1;
    image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    std::size_t k = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) image.pixels[k++] = static_cast<std::uint8_t>(get_pixel(x, y));
    }
}

// The image is placed relative to the viewport but clipped only to the screen, not to the clip
// rectangle. NOT_PUT writes the inverted dot cut to the colour mask; any unknown operation copies.
void put_image(int left, int top, const SavedImage& image, int operation) {
    if (!graphics_screen.open) return;
    std::size_t k = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x, ++k) {
            int ax = left + x + state.viewport.left, ay = top + y + state.viewport.top;
            if (ax < 0 || ay < 0 || ax >= graphics_screen.width || ay >= graphics_screen.height) continue;
            std::uint8_t* p = pixel_at(ax, ay);
            std::uint8_t v = image.pixels[k];
            switch (operation) {
                case XOR_PUT: *p = static_cast<std::uint8_t>(*p ^ v); break;
                case OR_PUT: *p = static_cast<std::uint8_t>(*p | v); break;
                case AND_PUT: *p = static_cast<std::uint8_t>(*p & v); break;
                case NOT_PUT: *p = static_cast<std::uint8_t>(~v & colour_mask()); break;
                default: *p = v; break;
            }
        }
    }
    changed();
}

}  // namespace navora
