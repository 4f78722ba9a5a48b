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

// The engines ask only whether a colour is 0 and for its low four bits, so a
// colour is kept as those bits with ANY_COLOUR added when it is not 0.
constexpr std::uint8_t ANY_COLOUR = 0x10;
inline std::uint8_t kept_colour(int c) {
    return static_cast<std::uint8_t>((c & 15) | (c != 0 ? ANY_COLOUR : 0));
}

// The screen region of the page, read once before the engine runs: a printer
// dot is then a table look-up, not a call through the pixel source.
struct Picture {
    bool taken = false;
    int width = 0;  // of the region
    std::vector<std::uint8_t> dots;  // kept colours, row by row from (x0, y0)
};
Picture picture;

void take_picture() {
    const int width = d.x1 - d.x0 + 1, height = d.y1 - d.y0 + 1;
    picture.width = width;
    picture.dots.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::uint8_t* out = picture.dots.data();
    if (d.screen.pixels) {
        std::array<std::uint8_t, 256> kept{};
        for (int c = 0; c < 256; ++c) kept[static_cast<std::size_t>(c)] = kept_colour(c);
        const auto stride = static_cast<std::size_t>(d.screen.max_x + 1);
        for (int y = d.y0; y <= d.y1; ++y) {
            const std::uint8_t* row = d.screen.pixels + static_cast<std::size_t>(y) * stride;
            for (int x = d.x0; x <= d.x1; ++x) *out++ = kept[row[x]];
        }
    } else {
        for (int y = d.y0; y <= d.y1; ++y) {
            for (int x = d.x0; x <= d.x1; ++x) *out++ = kept_colour(d.screen.pixel(x, y));
        }
    }
    picture.taken = true;
}

// Read while the engine runs, then let go.
struct PictureTaken {
    PictureTaken() { take_picture(); }
    ~PictureTaken() { picture.taken = false; }
};

// The kept colour of a pixel of the screen region; 0 outside it.
inline int colour(int sx, int sy) {
    if (sx < d.x0 || sx > d.x1 || sy < d.y0 || sy > d.y1) return 0;
    if (!picture.taken) return kept_colour(d.screen.pixel(sx, sy));
    return picture.dots[static_cast<std::size_t>(sy - d.y0) * static_cast<std::size_t>(picture.width) +
                        static_cast<std::size_t>(sx - d.x0)];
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

// Graphics data bytes as the driver sends them: through the record's
// transform (a table made once per page), a byte equal to the doubled byte twice.
struct DataBytes {
    bool transform = d.transform;
    std::uint8_t doubled = d.record.double_byte;
    std::array<std::uint8_t, 256> table{};
    DataBytes() {
        for (int b = 0; b < 256; ++b) table[static_cast<std::size_t>(b)] = transform_data_byte(static_cast<std::uint8_t>(b));
    }
    void put(std::vector<std::uint8_t>& out, std::uint8_t byte) const {
        if (transform) {
            byte = table[byte];
            if (doubled && byte == doubled) out.push_back(byte);
        }
        out.push_back(byte);
    }
};

void output(const std::vector<std::uint8_t>& bytes) { output_bytes(bytes.data(), bytes.size()); }

// Where each dot of a line falls in the picture: for the i-th printer dot
// from the line's first, the offset of its screen pixel along the line axis
// (a column, or a row times the width), or -1 beyond the region.
struct LineTable {
    const Layout& layout;
    std::vector<int> offsets;
    explicit LineTable(const Layout& l) : layout(l) {}
    const int* upto(int count) {
        for (int i = static_cast<int>(offsets.size()); i < count; ++i) {
            int s = line_screen(layout, layout.line_first + layout.line_sign * i);
            bool rows = layout.turn != Turn::Portrait;
            bool inside = rows ? s >= d.y0 && s <= d.y1 : s >= d.x0 && s <= d.x1;
            offsets.push_back(!inside ? -1 : rows ? (s - d.y0) * picture.width : s - d.x0);
        }
        return offsets.data();
    }
};

// The offset of a screen row (portrait) or column on the band axis, or -1
// beyond the region.
int band_offset(const Layout& layout, int s) {
    if (layout.turn == Turn::Portrait) return s >= d.y0 && s <= d.y1 ? (s - d.y0) * picture.width : -1;
    return s >= d.x0 && s <= d.x1 ? s - d.x0 : -1;
}

// The kept colours of `count` dots of a line at band offset `base`.
void line_colours(int base, const int* offsets, int count, std::vector<std::uint8_t>& colours) {
    colours.assign(static_cast<std::size_t>(std::max(count, 0)), 0);
    if (base < 0) return;
    const std::uint8_t* dots = picture.dots.data() + base;
    for (int i = 0; i < count; ++i) {
        int o = offsets[i];
        if (o >= 0) colours[static_cast<std::size_t>(i)] = dots[o];
    }
}

// The dots a colour makes: bit b of its byte is the dot where the packer's
// mask is b (one byte per kept colour; 0xFF or 0 where position does not matter).
using DotBytes = std::array<std::uint8_t, 32>;

DotBytes dot_bytes(std::uint8_t (*of)(int kept, int extra), int extra) {
    DotBytes bytes{};
    for (int c = 0; c < 32; ++c) bytes[static_cast<std::size_t>(c)] = of(c, extra);
    return bytes;
}
std::uint8_t mono_byte(int kept, int) { return mono_dot(kept) ? 0xFF : 0; }
std::uint8_t plane_byte(int kept, int plane) { return ((kept >> plane) & 1) ? 0xFF : 0; }
std::uint8_t level_byte(int kept, int plane_and_phase) {
    const auto& levels = COLOUR_LEVELS[static_cast<std::size_t>(plane_and_phase >> 3)];
    return LEVEL_PATTERNS[levels[static_cast<std::size_t>(kept & 15)]][static_cast<std::size_t>(plane_and_phase & 7)];
}

// Packs the dots of a line into bytes of `bits` dots, the first dot in the
// highest bit, and hands each byte to `emit`.
template <typename Emit>
void pack_line(const std::vector<std::uint8_t>& colours, int bits, const DotBytes& dots, Emit emit) {
    const auto first = static_cast<std::uint8_t>(1u << (bits - 1));
    std::uint8_t mask = first, byte = 0;
    for (std::uint8_t c : colours) {
        byte = static_cast<std::uint8_t>(byte | (dots[c] & mask));
        mask >>= 1;
        if (mask == 0) {
            emit(byte);
            byte = 0;
            mask = first;
        }
    }
    if (mask != first) emit(byte);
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

// The pins of a band: where each reads the picture (-1: colour 0), and those
// beyond the region, which print nothing.
struct Pins {
    std::vector<int> base;
    std::vector<bool> clear;
    std::vector<std::uint8_t> masks;  // the bit of each pin in its data byte
    std::vector<std::uint8_t> colours;  // at the column last read
    int read_at = -2;

    explicit Pins(int height)
        : base(static_cast<std::size_t>(height)), clear(static_cast<std::size_t>(height)),
          masks(static_cast<std::size_t>(height)), colours(static_cast<std::size_t>(height)) {
        const int bits = d.record.bits_per_byte;
        for (int k = 0; k < height; ++k) masks[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(1u << (bits - 1 - k % bits));
    }
    void place(const Layout& layout, int r0) {
        for (std::size_t k = 0; k < base.size(); ++k) {
            int pin = pin_screen(layout, r0 + layout.band_sign * static_cast<int>(k));
            clear[k] = pin == CLEAR_PIN;
            base[k] = clear[k] ? -1 : layout.turn == Turn::Portrait ? (pin >= d.y0 && pin <= d.y1 ? (pin - d.y0) * picture.width : -1)
                                                                    : (pin >= d.x0 && pin <= d.x1 ? pin - d.x0 : -1);
        }
        read_at = -2;
    }
    // The kept colours of the pins at line offset `o`.
    void read(int o) {
        if (o == read_at) return;
        read_at = o;
        for (std::size_t k = 0; k < base.size(); ++k) colours[k] = o < 0 || base[k] < 0 ? 0 : picture.dots[static_cast<std::size_t>(base[k] + o)];
    }
    // The data bytes of the column: pin k is a dot where `on(colour, mask)`.
    template <typename On>
    void column(const DataBytes& data, std::vector<std::uint8_t>& out, On on) const {
        std::uint8_t byte = 0;
        for (std::size_t k = 0; k < base.size(); ++k) {
            if (!clear[k] && on(colours[k], masks[k])) byte |= masks[k];
            if (masks[k] == 1) {
                data.put(out, byte);
                byte = 0;
            }
        }
        if (masks.back() != 1) data.put(out, byte);
    }
};

bool pin_engine(bool colour_passes) {
    Layout layout = layout_for(turn_of(d.orientation));
    const int height = d.record.band_height;
    d.bands = layout.band_span / height + 1;
    d.band = 1;
    d.step = step_of(height);
    output_byte(CR);
    if (!send_control_string(GRAPHICS_START)) return false;

    PictureTaken taken;
    const DataBytes data;
    LineTable line(layout);
    Pins pins(height);
    std::vector<std::uint8_t> band, column;
    for (int n = 0; n < d.bands; ++n) {
        int r0 = layout.band_first + layout.band_sign * n * height;
        pins.place(layout, r0);
        BandEnd end;
        band.clear();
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
            // Printer columns of one screen column are the same bytes.
            const int* offsets = line.upto(count);
            for (int i = 0; i < count; ++i) {
                if (i == 0 || offsets[i] != offsets[i - 1]) {
                    pins.read(offsets[i]);
                    column.clear();
                    pins.column(data, column, [](std::uint8_t c, std::uint8_t) { return mono_dot(c); });
                    column.insert(column.end(), static_cast<std::size_t>(d.padding_bytes), 0);
                }
                band.insert(band.end(), column.begin(), column.end());
            }
            output(band);
            end = finish_band(true, true);
        } else {
            // W counts the columns as the pin bands do, so the column count of
            // the band start stays right on a head with more pins than the band.
            int count = dots_to(layout, layout.line_last);
            d.band_bytes = count * (d.data_bytes + d.padding_bytes);
            const int* offsets = line.upto(count);
            for (int pass = 0; pass < 4; ++pass) {
                output_byte(ESC);
                output_byte('r');
                output_byte(PASS_RIBBONS[pass]);
                if (!send_control_string(BAND_START)) return false;
                const auto& table = PASS_PATTERNS[static_cast<std::size_t>(pass)];
                band.clear();
                for (int i = 0; i < count; ++i) {
                    const auto phase = static_cast<std::size_t>((layout.line_first + layout.line_sign * i) & 7);
                    pins.read(offsets[i]);
                    pins.column(data, band, [&table, phase](std::uint8_t c, std::uint8_t mask) {
                        return (table[static_cast<std::size_t>(c & 15)][phase] & mask) != 0;
                    });
                }
                output(band);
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

    PictureTaken taken;
    const DataBytes data;
    LineTable line(layout);
    const int planes = kind == RowKind::Planes || kind == RowKind::Levels ? 4 : 1;
    // The bytes of each plane of a line, made once for all the printer lines
    // that show one screen row (or column).
    std::array<std::vector<std::uint8_t>, 4> made;
    std::vector<std::uint8_t> colours;
    int made_for = CLEAR_PIN, count = 0;
    static const char HEX[] = "0123456789ABCDEF";
    for (int n = 0; n < d.bands; ++n) {
        int p = layout.band_first + layout.band_sign * n;
        int band_s = band_screen(layout, p);
        if (n == 0 || band_s != made_for) {
            made_for = band_s;
            count = shorten ? dots_to(layout, shortened_row_end(layout, band_s)) : full_count;
            line_colours(band_offset(layout, band_s), line.upto(count), count, colours);
            for (int plane = 0; plane < planes; ++plane) {
                auto& bytes = made[static_cast<std::size_t>(plane)];
                bytes.clear();
                auto put = [&](std::uint8_t byte) { data.put(bytes, byte); };
                switch (kind) {
                    case RowKind::Rows: pack_line(colours, bits, dot_bytes(mono_byte, 0), put); break;
                    case RowKind::Planes: pack_line(colours, bits, dot_bytes(plane_byte, plane), put); break;
                    case RowKind::Levels: pack_line(colours, bits, dot_bytes(level_byte, plane * 8 + (band_s & 7)), put); break;
                    case RowKind::PostScript:
                        // The image operator paints 1 as white: set dots go out as 0.
                        pack_line(colours, bits, dot_bytes(mono_byte, 0), [&bytes](std::uint8_t byte) {
                            byte = static_cast<std::uint8_t>(~byte);
                            bytes.push_back(static_cast<std::uint8_t>(HEX[byte >> 4]));
                            bytes.push_back(static_cast<std::uint8_t>(HEX[byte & 15]));
                        });
                        break;
                }
            }
        }
        d.band_bytes = (count - 1) / bits + 1;
        BandEnd end = BandEnd::Next;
        switch (kind) {
            case RowKind::Rows:
            case RowKind::PostScript:
                if (!send_control_string(BAND_START)) return false;
                output(made[0]);
                end = finish_band(true, true);
                break;
            case RowKind::Planes:
                for (int plane = 0; plane < 4; ++plane) {
                    if (!send_control_string(BAND_START)) return false;
                    output(made[static_cast<std::size_t>(plane)]);
                }
                end = finish_band(true, true);
                break;
            case RowKind::Levels:
                for (int plane = 0; plane < 4; ++plane) {
                    d.plane_code = '0' + (d.band - 1) % 4 + 4 * plane;
                    if (!send_control_string(BAND_START)) return false;
                    output(made[static_cast<std::size_t>(plane)]);
                }
                end = finish_band(d.band % 4 == 0, true);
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
