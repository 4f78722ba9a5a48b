#include "print/raster_engines.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "print/printer_driver.h"

namespace navora {
namespace {

PrinterDriver& d = printer_driver;

constexpr std::uint8_t CR = 0x0D;
constexpr std::uint8_t ESC = 0x1B;

// ---- dot tables -----------------------------------------------------------------

using Pattern = std::array<std::uint8_t, 8>;

constexpr Pattern repeated(std::uint8_t a, std::uint8_t b) { return {a, b, a, b, a, b, a, b}; }
constexpr Pattern SOLID = repeated(0xFF, 0xFF);

// Mode Q: four dither levels, and the level of each colour in each plane.
constexpr std::array<Pattern, 4> LEVEL_PATTERNS = {{
    repeated(0x00, 0x00),
    {0x11, 0x00, 0x44, 0x00, 0x11, 0x00, 0x44, 0x00},
    repeated(0x55, 0xAA),
    SOLID,
}};

constexpr std::array<std::array<std::uint8_t, 16>, 4> make_levels() {
    std::array<std::array<std::uint8_t, 16>, 4> levels{};
    levels[0][7] = 1, levels[0][8] = 2, levels[0][15] = 3;
    levels[1][4] = 3, levels[1][5] = 3, levels[1][6] = 2, levels[1][12] = 2, levels[1][13] = 2;
    levels[2][2] = 3, levels[2][3] = 1, levels[2][4] = 1, levels[2][6] = 3, levels[2][10] = 2, levels[2][11] = 1,
    levels[2][12] = 1, levels[2][14] = 3;
    levels[3][1] = 3, levels[3][2] = 3, levels[3][3] = 3, levels[3][6] = 1, levels[3][9] = 2, levels[3][10] = 2,
    levels[3][11] = 2;
    return levels;
}
constexpr auto COLOUR_LEVELS = make_levels();

// Mode D: the dots of each colour in each of the four ribbon passes, and the
// ribbon each pass selects.
using PassTable = std::array<std::array<Pattern, 16>, 4>;
constexpr PassTable make_passes() {
    PassTable passes{};
    const Pattern checker = repeated(0xAA, 0x55);
    passes[0][2] = passes[0][6] = passes[0][14] = SOLID;
    passes[0][3] = passes[0][10] = checker;
    passes[0][11] = repeated(0x22, 0x11);
    passes[1][4] = passes[1][5] = passes[1][6] = SOLID;
    passes[1][12] = passes[1][13] = checker;
    passes[2][1] = passes[2][2] = passes[2][3] = passes[2][5] = SOLID;
    passes[2][9] = passes[2][10] = passes[2][11] = passes[2][13] = checker;
    passes[3][0] = SOLID;
    passes[3][7] = {0xAA, 0x00, 0x55, 0x00, 0xAA, 0x00, 0x55, 0x00};
    passes[3][8] = checker;
    return passes;
}
constexpr PassTable PASS_PATTERNS = make_passes();
constexpr std::uint8_t PASS_RIBBONS[4] = {4, 1, 2, 0};

// Colours above 15 (256-colour screens) print as dots in the mono engines; the
// plane and pattern engines take the low four bits.
inline bool mono_dot(int colour) { return colour != 0; }

// ---- sampling -------------------------------------------------------------------

inline int screen_x(int px) { return mul_div_round(px, 1000, d.x_scale); }
inline int screen_y(int py) { return mul_div_round(py, 1000, d.y_scale); }

// A pixel of the screen region; nothing outside it.
inline int colour(int sx, int sy) {
    if (sx < d.x0 || sx > d.x1 || sy < d.y0 || sy > d.y1) return 0;
    return d.screen.pixel(sx, sy);
}

enum class Turn { Portrait, Landscape, Opposite };

Turn turn_of(int orientation) {
    if (orientation == 1) return Turn::Landscape;
    if (orientation == 2) return Turn::Opposite;
    return Turn::Portrait;
}

// How bands and lines lie on the printer region. Portrait: bands advance down
// the printer rows, each line runs over the columns left to right. Landscape:
// bands advance over the printer columns left to right, each line runs up the
// rows from the bottom. Opposite: bands from right to left, lines downwards.
struct Layout {
    Turn turn;
    int band_first;  // printer coordinate of the first band's first pin
    int band_sign;
    int band_span;   // printer dots along the band axis, less one
    int line_first;  // printer coordinate of each line's first dot
    int line_sign;
    int line_last;   // of a line that is not shortened
};

Layout layout_for(Turn turn) {
    switch (turn) {
        case Turn::Landscape: return {turn, d.px0, 1, d.px1 - d.px0, d.py1, -1, d.py0};
        case Turn::Opposite: return {turn, d.px1, -1, d.px1 - d.px0, d.py0, 1, d.py1};
        case Turn::Portrait: break;
    }
    return {Turn::Portrait, d.py0, 1, d.py1 - d.py0, d.px0, 1, d.px1};
}

// The screen row (portrait) or column of a printer coordinate on the band axis.
inline int band_screen(const Layout& layout, int p) {
    return layout.turn == Turn::Portrait ? screen_y(p) : screen_x(p);
}

// A pin of a band that lies beyond the region prints nothing, whatever the
// engine's patterns would make of colour 0.
constexpr int CLEAR_PIN = -0x10000;

inline int pin_screen(const Layout& layout, int p) {
    switch (layout.turn) {
        case Turn::Portrait: {
            int s = screen_y(p);
            return s > d.y1 ? CLEAR_PIN : s;
        }
        case Turn::Landscape: {
            int s = screen_x(p);
            return s > d.x1 ? CLEAR_PIN : s;
        }
        case Turn::Opposite: return p < d.px0 ? CLEAR_PIN : screen_x(p);
    }
    return CLEAR_PIN;
}

inline int line_screen(const Layout& layout, int p) {
    return layout.turn == Turn::Portrait ? screen_x(p) : screen_y(p);
}

inline int colour_at(const Layout& layout, int band_s, int line_s) {
    return layout.turn == Turn::Portrait ? colour(line_s, band_s) : colour(band_s, line_s);
}

inline int dots_to(const Layout& layout, int last) { return (last - layout.line_first) * layout.line_sign + 1; }

// The column where a left scan from x1 over blank pixels of colour c stops.
int scan_left(int row, int c) {
    int column = d.x1;
    while (column > d.x0 && colour(column, row) == c) --column;
    return column;
}

// The row after the last dot of columns c0..c1, scanning upwards; y0 when none.
int trim_bottom(int c0, int c1) {
    for (int row = d.y1; row >= d.y0; --row) {
        for (int column = c0; column <= c1; ++column) {
            if (mono_dot(colour(column, row))) return row == d.y1 ? row : row + 1;
        }
    }
    return d.y0;
}

// The last printer dot of a band whose pins cover screen rows (portrait) or
// columns lo..hi, when its blank end is left out.
int shortened_end(const Layout& layout, int lo, int hi) {
    switch (layout.turn) {
        case Turn::Portrait: return mul_div_round(trim_right(lo, hi), d.x_scale, 1000);
        case Turn::Landscape: return mul_div_round(trim_top(lo, hi), d.y_scale, 1000);
        case Turn::Opposite: return mul_div_round(trim_bottom(lo, hi), d.y_scale, 1000);
    }
    return 0;
}

// The same for one row of the row engines: portrait rows end at their last
// dot, without the extra blank column of the pin bands.
int shortened_row_end(const Layout& layout, int s) {
    if (layout.turn != Turn::Portrait) return shortened_end(layout, s, s);
    int c = colour(d.x1, s);
    if (mono_dot(c)) return d.px1;
    return mul_div_round(scan_left(s, c), d.x_scale, 1000);
}

// ---- bytes ----------------------------------------------------------------------

// Collects dots into data bytes, the first dot in the highest bit.
struct BytePacker {
    std::uint8_t first_mask;
    std::uint8_t mask;
    std::uint8_t byte = 0;
    explicit BytePacker(int bits) : first_mask(static_cast<std::uint8_t>(1u << (bits - 1))), mask(first_mask) {}
    // Adds a dot; gives true when the byte is complete and must be taken.
    bool add(bool dot) {
        if (dot) byte |= mask;
        mask >>= 1;
        return mask == 0;
    }
    bool partial() const { return mask != first_mask; }
    std::uint8_t take() {
        std::uint8_t done = byte;
        byte = 0;
        mask = first_mask;
        return done;
    }
};

void output_hex(std::uint8_t byte) {
    static const char digits[] = "0123456789ABCDEF";
    output_byte(static_cast<std::uint8_t>(digits[byte >> 4]));
    output_byte(static_cast<std::uint8_t>(digits[byte & 15]));
}

enum class BandEnd { Next, Abort, Fail };

// The end of every band: the band-end string, the status check, the progress
// callback, the Y cursor and the band number.
BandEnd finish_band(bool send_end, bool check_status) {
    if (send_end && !send_control_string(BAND_END)) return BandEnd::Fail;
    if (check_status && status_ends_page(d.status)) return BandEnd::Fail;
    if (d.progress && d.progress(d.band, d.bands)) return BandEnd::Abort;
    d.y_cursor += d.step;
    ++d.band;
    return BandEnd::Next;
}

int step_of(int rows) {
    if (d.record.v_units == 0 || d.v_resolution == 0) return 1;
    return static_cast<std::uint8_t>(rows * d.record.v_units / d.v_resolution);
}

// ---- pin engines: columns (V) and colour passes (D) ---------------------------------

// Sends the columns of one band: every dot of the line, the pins of each dot
// packed into data bytes. `dot` decides from (colour, line position, mask).
template <typename Dot>
void send_pin_columns(const Layout& layout, const std::vector<int>& pins, int count, int padding, Dot dot) {
    BytePacker packer(d.record.bits_per_byte);
    for (int i = 0; i < count; ++i) {
        int position = layout.line_first + layout.line_sign * i;
        int line_s = line_screen(layout, position);
        for (int pin : pins) {
            bool on = pin != CLEAR_PIN && dot(colour_at(layout, pin, line_s), position, packer.mask);
            if (packer.add(on)) output_data_byte(packer.take());
        }
        if (packer.partial()) output_data_byte(packer.take());
        for (int k = 0; k < padding; ++k) output_byte(0);
    }
}

bool pin_engine(bool colour_passes) {
    Layout layout = layout_for(turn_of(d.orientation));
    const int height = d.record.band_height;
    d.bands = layout.band_span / height + 1;
    d.band = 1;
    d.step = step_of(height);
    output_byte(CR);
    if (!send_control_string(GRAPHICS_START)) return false;

    std::vector<int> pins(static_cast<std::size_t>(height));
    for (int n = 0; n < d.bands; ++n) {
        int r0 = layout.band_first + layout.band_sign * n * height;
        for (int k = 0; k < height; ++k) pins[static_cast<std::size_t>(k)] = pin_screen(layout, r0 + layout.band_sign * k);
        BandEnd end;
        if (!colour_passes) {
            // The screen rows (portrait) or columns that the band's pins cover.
            int lo = band_screen(layout, r0);
            int hi = band_screen(layout, r0 + layout.band_sign * (height - 1));
            if (layout.turn == Turn::Opposite) std::swap(lo, hi);
            const bool rows = layout.turn == Turn::Portrait;
            hi = std::min(hi, rows ? d.y1 : d.x1);
            lo = std::max(lo, rows ? d.y0 : d.x0);
            int count = dots_to(layout, shortened_end(layout, lo, hi));
            d.band_bytes = count * (d.data_bytes + d.padding_bytes);
            if (!send_control_string(BAND_START)) return false;
            send_pin_columns(layout, pins, count, d.padding_bytes,
                             [](int c, int, std::uint8_t) { return mono_dot(c); });
            end = finish_band(true, true);
        } else {
            // W counts the columns as the pin bands do, so the column count of
            // the band start stays right on a head with more pins than the band.
            int count = dots_to(layout, layout.line_last);
            d.band_bytes = count * (d.data_bytes + d.padding_bytes);
            for (int pass = 0; pass < 4; ++pass) {
                output_byte(ESC);
                output_byte('r');
                output_byte(PASS_RIBBONS[pass]);
                if (!send_control_string(BAND_START)) return false;
                const auto& table = PASS_PATTERNS[static_cast<std::size_t>(pass)];
                send_pin_columns(layout, pins, count, 0, [&table](int c, int position, std::uint8_t mask) {
                    return (table[static_cast<std::size_t>(c & 15)][static_cast<std::size_t>(position & 7)] & mask) != 0;
                });
                output_data_byte(CR);
                if (status_ends_page(d.status)) return false;
            }
            end = finish_band(true, false);
        }
        if (end == BandEnd::Fail) return false;
        if (end == BandEnd::Abort) break;
    }
    return send_control_string(GRAPHICS_END);
}

// ---- row engines: rows (F, H, P), planes (C), levels (Q), PostScript (S) -----------

enum class RowKind { Rows, Planes, Levels, PostScript };

// Sends the dots of one line packed into bytes; `emit` takes each byte.
template <typename Dot, typename Emit>
void send_row(const Layout& layout, int band_s, int count, int bits, Dot dot, Emit emit) {
    BytePacker packer(bits);
    for (int i = 0; i < count; ++i) {
        int line_s = line_screen(layout, layout.line_first + layout.line_sign * i);
        if (packer.add(dot(colour_at(layout, band_s, line_s), packer.mask))) emit(packer.take());
    }
    if (packer.partial()) emit(packer.take());
}

void output_line(const char* text) {
    for (; *text; ++text) output_byte(static_cast<std::uint8_t>(*text));
    output_byte('\r');
    output_byte('\n');
}

bool send_postscript_header() {
    int width = d.px1 - d.px0 + 1;
    int height = d.py1 - d.py0 + 1;
    struct Definition {
        const char* name;
        int value;
    };
    const Definition definitions[] = {
        {"/wid  ", width},
        {"/hgt  ", height},
        {"/bpx  ", 1},
        {"/arot ", d.orientation == 1 ? -90 : d.orientation == 2 ? 90 : 0},
        {"/xofs ", d.orientation == 2 ? -width : 0},
        {"/yofs ", d.orientation == 1 ? -height : 0},
        {"/xres ", d.h_resolution},
        {"/yres ", d.v_resolution},
        {"/xorg ", 36},
        {"/yorg ", 756},
        {"/xcsr ", d.x_cursor},
        {"/ycsr ", d.y_cursor},
    };
    output_line("% Navora screen image: one bit per dot, rows top down");
    for (const Definition& definition : definitions) {
        char line[40];
        std::snprintf(line, sizeof line, "%s%4d  def", definition.name, definition.value);
        output_line(line);
    }
    static const char* const program[] = {
        "/xunits {  72 mul xres div } def",
        "/yunits { -72 mul yres div } def",
        "xorg xcsr xunits add",
        "yorg ycsr yunits add",
        "translate",
        "arot rotate",
        "xofs xunits yofs yunits",
        "translate",
        "/len wid 7 add 8 idiv def",
        "/buf len string def",
        "wid hgt bpx [1 0 0 -1 0 0]",
        "{ currentfile buf readhexstring pop }",
        "image",
    };
    for (const char* line : program) output_line(line);
    return d.status == STATUS_OK;
}

bool row_engine(RowKind kind) {
    Turn turn = kind == RowKind::Levels || kind == RowKind::PostScript ? Turn::Portrait : turn_of(d.orientation);
    Layout layout = layout_for(turn);
    d.bands = layout.band_span + 1;
    d.band = 1;
    d.step = step_of(1);
    // The image operator reads one bit per dot, as its header says, whatever
    // the record's bits per byte.
    const int bits = kind == RowKind::PostScript ? 8 : d.record.bits_per_byte;
    const bool shorten = kind == RowKind::Rows && d.record.raster_mode != 'F';
    const int full_count = dots_to(layout, layout.line_last);
    d.band_bytes = (full_count - 1) / bits + 1;
    if (!send_control_string(GRAPHICS_START)) return false;
    if (kind == RowKind::PostScript && !send_postscript_header()) return false;

    auto data = [](std::uint8_t byte) { output_data_byte(byte); };
    for (int n = 0; n < d.bands; ++n) {
        int p = layout.band_first + layout.band_sign * n;
        int band_s = band_screen(layout, p);
        int count = full_count;
        if (shorten) count = dots_to(layout, shortened_row_end(layout, band_s));
        d.band_bytes = (count - 1) / bits + 1;
        BandEnd end = BandEnd::Next;
        switch (kind) {
            case RowKind::Rows:
                if (!send_control_string(BAND_START)) return false;
                send_row(layout, band_s, count, bits, [](int c, std::uint8_t) { return mono_dot(c); }, data);
                end = finish_band(true, true);
                break;
            case RowKind::Planes:
                for (int plane = 0; plane < 4; ++plane) {
                    if (!send_control_string(BAND_START)) return false;
                    send_row(layout, band_s, count, bits,
                             [plane](int c, std::uint8_t) { return ((c >> plane) & 1) != 0; }, data);
                }
                end = finish_band(true, true);
                break;
            case RowKind::Levels: {
                const int row_phase = band_s & 7;
                for (int plane = 0; plane < 4; ++plane) {
                    d.plane_code = '0' + (d.band - 1) % 4 + 4 * plane;
                    if (!send_control_string(BAND_START)) return false;
                    const auto& levels = COLOUR_LEVELS[static_cast<std::size_t>(plane)];
                    send_row(layout, band_s, count, bits,
                             [&levels, row_phase](int c, std::uint8_t mask) {
                                 const Pattern& pattern = LEVEL_PATTERNS[levels[static_cast<std::size_t>(c & 15)]];
                                 return (pattern[static_cast<std::size_t>(row_phase)] & mask) != 0;
                             },
                             data);
                }
                end = finish_band(d.band % 4 == 0, true);
                break;
            }
            case RowKind::PostScript:
                if (!send_control_string(BAND_START)) return false;
                // The image operator paints 1 as white: set dots go out as 0.
                send_row(layout, band_s, count, bits, [](int c, std::uint8_t) { return mono_dot(c); },
                         [](std::uint8_t byte) { output_hex(static_cast<std::uint8_t>(~byte)); });
                end = finish_band(true, true);
                break;
        }
        if (end == BandEnd::Fail) return false;
        if (end == BandEnd::Abort) break;
    }
    return send_control_string(GRAPHICS_END);
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

int trim_right(int s0, int s1) {
    int largest = d.x0;
    for (int row = s0; row <= s1; ++row) {
        int c = colour(d.x1, row);
        if (mono_dot(c)) return d.x1;
        int stopped = scan_left(row, c);
        if (stopped > largest) largest = stopped;
    }
    return largest < d.x1 ? largest + 1 : d.x1;
}

int trim_top(int c0, int c1) {
    for (int row = d.y0; row <= d.y1; ++row) {
        for (int column = c0; column <= c1; ++column) {
            if (mono_dot(colour(column, row))) return row == d.y0 ? row : row - 1;
        }
    }
    return d.y1;
}

bool run_raster_engine() {
    switch (upper(d.record.raster_mode)) {
        case 'H':
        case 'F':
        case 'P': return row_engine(RowKind::Rows);
        case 'C': return row_engine(RowKind::Planes);
        case 'Q': return row_engine(RowKind::Levels);
        case 'S': return row_engine(RowKind::PostScript);
        case 'D': return pin_engine(true);
        default: return pin_engine(false);
    }
}

}  // namespace navora
