#include "print/raster_engines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <type_traits>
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

// The same patterns as words: byte p (bits 8p up) the pattern byte of dot phase p.
using PassWords = std::array<std::array<std::uint64_t, 16>, 4>;
constexpr PassWords make_pass_words() {
    PassWords words{};
    for (std::size_t pass = 0; pass < 4; ++pass) {
        for (std::size_t c = 0; c < 16; ++c) {
            for (std::size_t phase = 0; phase < 8; ++phase)
                words[pass][c] |= std::uint64_t{PASS_PATTERNS[pass][c][phase]} << (8 * phase);
        }
    }
    return words;
}
constexpr PassWords PASS_WORDS = make_pass_words();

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

// The screen region of the page as the engine reads it: the graphics
// screen's own memory, or, from a pixel source without memory, a copy read
// once. A printer dot is then a table look-up, not a call through the source.
struct Picture {
    bool taken = false;
    const std::uint8_t* origin = nullptr;  // pixel (x0, y0)
    int stride = 0;                        // from one row to the next
    int row_end = 0;                       // the last offset along a row that can be read from the origin
    std::array<std::uint8_t, 256> kept{};  // kept colour of each stored value
    std::vector<std::uint8_t> copy;        // kept colours, when read through the source
};
Picture picture;

void take_picture() {
    if (d.screen.pixels) {
        picture.stride = d.screen.max_x + 1;
        picture.origin = d.screen.pixels + static_cast<std::size_t>(d.y0) * static_cast<std::size_t>(picture.stride) +
                         static_cast<std::size_t>(d.x0);
        picture.row_end = d.screen.max_x - d.x0;
        for (int c = 0; c < 256; ++c) picture.kept[static_cast<std::size_t>(c)] = kept_colour(c);
    } else {
        picture.stride = d.x1 - d.x0 + 1;
        picture.copy.resize(static_cast<std::size_t>(picture.stride) * static_cast<std::size_t>(d.y1 - d.y0 + 1));
        std::uint8_t* out = picture.copy.data();
        for (int y = d.y0; y <= d.y1; ++y) {
            for (int x = d.x0; x <= d.x1; ++x) *out++ = kept_colour(d.screen.pixel(x, y));
        }
        picture.origin = picture.copy.data();
        picture.row_end = picture.stride - 1;
        for (int c = 0; c < 256; ++c) picture.kept[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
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
    return picture.kept[picture.origin[static_cast<std::ptrdiff_t>(sy - d.y0) * picture.stride + (sx - d.x0)]];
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
    // Bytes [from, end) of `out` made ready to send, in place.
    void apply(std::vector<std::uint8_t>& out, std::size_t from) const {
        if (!transform) return;
        std::size_t doubles = 0;
        for (std::size_t i = from; i < out.size(); ++i) {
            out[i] = table[out[i]];
            doubles += doubled && out[i] == doubled;
        }
        if (doubles == 0) return;
        std::size_t end = out.size();
        out.resize(end + doubles);
        for (std::size_t i = end, j = out.size(); i-- > from;) {
            out[--j] = out[i];
            if (out[i] == doubled) out[--j] = out[i];
        }
    }
};

void output(const std::vector<std::uint8_t>& bytes) { output_bytes(bytes.data(), bytes.size()); }

// Where the dots of a line fall in the picture: for the i-th printer dot from
// the line's first, the offset of its screen pixel along the line axis (a
// column, or a row times the stride). The line's screen positions only grow or
// only shrink, so the dots inside the region are one stretch, [inside_from,
// inside_to), made of runs of dots on one screen pixel.
struct LineTable {
    struct Run {
        int from;    // the run's first dot
        int offset;  // of its screen pixel
    };
    const Layout& layout;
    std::vector<int> offsets;
    std::vector<Run> runs;  // and an end marker at inside_to
    int inside_from = 0, inside_to = 0;
    explicit LineTable(const Layout& l) : layout(l) {}
    void upto(int count) {
        if (count <= static_cast<int>(offsets.size())) return;
        const bool rows = layout.turn != Turn::Portrait;
        inside_from = inside_to = 0;
        offsets.clear();
        runs.clear();
        bool seen = false;
        for (int i = 0; i < count; ++i) {
            int s = line_screen(layout, layout.line_first + layout.line_sign * i);
            bool inside = rows ? s >= d.y0 && s <= d.y1 : s >= d.x0 && s <= d.x1;
            int offset = !inside ? 0 : rows ? (s - d.y0) * picture.stride : s - d.x0;
            offsets.push_back(offset);
            if (!inside) continue;
            if (!seen) inside_from = i;
            if (!seen || offset != runs.back().offset) runs.push_back({i, offset});
            inside_to = i + 1;
            seen = true;
        }
        runs.push_back({inside_to, 0});
    }
    // The runs that begin before `count`, each up to the next one's start (or count).
    std::size_t runs_before(int count) const {
        std::size_t n = 0;
        while (n + 1 < runs.size() && runs[n].from < count) ++n;
        return n;
    }
};

// The offset of a screen row (portrait) or column on the band axis, or -1
// beyond the region.
int band_offset(const Layout& layout, int s) {
    if (layout.turn == Turn::Portrait) return s >= d.y0 && s <= d.y1 ? (s - d.y0) * picture.stride : -1;
    return s >= d.x0 && s <= d.x1 ? s - d.x0 : -1;
}

// The dots a colour makes: a byte per kept colour, its bit b the dot where the
// packer's mask is b (0xFF or 0 where the dot's place does not matter).
using DotBytes = std::array<std::uint8_t, 32>;
DotBytes level_bytes(int plane, int row_phase) {
    DotBytes bytes{};
    const auto& levels = COLOUR_LEVELS[static_cast<std::size_t>(plane)];
    for (int c = 0; c < 32; ++c)
        bytes[static_cast<std::size_t>(c)] = LEVEL_PATTERNS[levels[static_cast<std::size_t>(c & 15)]][static_cast<std::size_t>(row_phase)];
    return bytes;
}

// The kept colours of the `count` dots of a line at band offset `base` (-1: a
// line beyond the region), laid out run by run; `colours` keeps 16 bytes
// more for the word-wide stores and loads below.
void line_colours(const LineTable& line, int base, int count, std::vector<std::uint8_t>& colours) {
    const auto n = static_cast<std::size_t>(std::max(count, 0));
    colours.assign(n + 16, 0);
    if (base < 0 || count <= 0) return;
    std::uint8_t* dot = colours.data();
    const std::uint8_t* row = picture.origin + base;
    const std::size_t runs = line.runs_before(count);
    for (std::size_t r = 0; r < runs; ++r) {
        // Eight copies at a time: what goes past the run's end is the next run's.
        const std::uint64_t eight = picture.kept[row[line.runs[r].offset]] * 0x0101010101010101ull;
        const int from = line.runs[r].from, end = std::min(line.runs[r + 1].from, count);
        std::memcpy(dot + from, &eight, 8);
        for (int i = from + 8; i < end; i += 8) std::memcpy(dot + i, &eight, 8);
    }
    if (runs > 0) {
        const int to = std::min(line.runs[runs].from, count);
        std::memset(dot + to, 0, n + 16 - static_cast<std::size_t>(to));
    }
}

// Packs the dots of a line into bytes of `bits` dots, the first dot in the
// highest bit, and appends them to `out`. A dot is set where its kept colour
// has bit `bit` (ANY_BIT: any colour but 0), or, with `patterns`, where the
// colour's pattern byte has the dot's bit.
constexpr int ANY_BIT = 4;
void pack_line(const std::vector<std::uint8_t>& colours, int count, int bits, int bit, const DotBytes* patterns,
               std::vector<std::uint8_t>& out) {
    if (count <= 0) return;
    const std::uint8_t* dot = colours.data();
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>((count + bits - 1) / bits));
    std::uint8_t* put = out.data() + start;
    auto dot_byte = [&](int i) -> unsigned {
        return patterns ? (*patterns)[dot[i]] : ((dot[i] >> bit) & 1) ? 0xFFu : 0u;
    };
    int i = 0;
    if (bits == 8) {
        // Eight dots a word: each keeps its own bit (dot j bit 7 - j), and the
        // word folds into one byte.
        constexpr std::uint64_t BIT_OF_DOT = 0x0102040810204080ull;
        constexpr std::uint64_t LOW_BITS = 0x0101010101010101ull;
        for (; i + 8 <= count; i += 8) {
            std::uint64_t x;
            if (patterns) {
                std::uint8_t eight[8];
                for (int j = 0; j < 8; ++j) eight[j] = (*patterns)[dot[i + j]];
                std::memcpy(&x, eight, 8);
            } else {
                std::memcpy(&x, dot + i, 8);
                x = ((x >> bit) & LOW_BITS) * 0xFF;
            }
            x &= BIT_OF_DOT;
            x |= x >> 32;
            x |= x >> 16;
            x |= x >> 8;
            *put++ = static_cast<std::uint8_t>(x);
        }
    }
    const unsigned first = 1u << (bits - 1);
    unsigned mask = first, byte = 0;
    for (; i < count; ++i) {
        byte |= dot_byte(i) & mask;
        mask >>= 1;
        if (mask == 0) {
            *put++ = static_cast<std::uint8_t>(byte);
            byte = 0;
            mask = first;
        }
    }
    if (mask != first) *put++ = static_cast<std::uint8_t>(byte);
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

// 1 in each byte of a word whose byte is not 0, else 0: each byte's bits
// folded into its lowest one.
inline std::uint64_t nonzero_lanes(std::uint64_t eight) {
    eight |= eight >> 4;
    eight |= eight >> 2;
    eight |= eight >> 1;
    return eight & 0x0101010101010101ull;
}

// Transposes a square of 8 x 8 bytes, a word a row (byte j of a word its
// column j): afterwards byte j of word i is what byte i of word j was.
inline void transpose_bytes(std::uint64_t square[8]) {
    auto swap_blocks = [&](std::size_t a, std::size_t b, int shift, std::uint64_t mask) {
        const std::uint64_t t = ((square[a] >> shift) ^ square[b]) & mask;
        square[b] ^= t;
        square[a] ^= t << shift;
    };
    for (std::size_t i = 0; i < 8; i += 2) swap_blocks(i, i + 1, 8, 0x00FF00FF00FF00FFull);
    for (std::size_t i : {0, 1, 4, 5}) swap_blocks(i, i + 2, 16, 0x0000FFFF0000FFFFull);
    for (std::size_t i = 0; i < 4; ++i) swap_blocks(i, i + 4, 32, 0x00000000FFFFFFFFull);
}

// The bytes of a word in the opposite order.
inline std::uint64_t reversed_bytes(std::uint64_t word) {
    std::uint64_t reversed = 0;
    for (int i = 0; i < 8; ++i, word >>= 8) reversed = (reversed << 8) | (word & 0xFF);
    return reversed;
}

// Dots [from, to) of a line that print one screen pixel, at line offset
// `offset` (-1: beyond the region).
struct Stretch {
    int from, to, offset;
};

// Calls visit(first dot, end dot, line offset) for the stretches of a line of
// `count` dots: those beyond the region at offset -1, then each run.
template <typename Visit>
void for_each_run(const LineTable& line, int count, Visit visit) {
    const std::size_t runs = line.runs_before(count);
    int at = 0;
    if (runs > 0 && line.runs[0].from > 0) visit(0, std::min(line.runs[0].from, count), -1);
    for (std::size_t r = 0; r < runs; ++r) {
        at = std::min(line.runs[r + 1].from, count);
        visit(line.runs[r].from, at, line.runs[r].offset);
    }
    if (at < count) visit(at, count, -1);
}

// The stretches of a whole line as its table stands, and the stretch of each
// dot: made once a page, so that a band is its columns and a look-up a dot.
struct DotMap {
    std::vector<Stretch> stretches;
    std::vector<std::uint32_t> stretch_of;
    std::vector<int> offsets;  // of the stretches
    // Whether the offsets follow each other (a portrait line crossing every
    // column); the stretches inside the region are those from inside_from to
    // inside_to, since only the ends of a line lie beyond it.
    bool consecutive = false;
    std::size_t inside_from = 0, inside_to = 0;

    void cover(const LineTable& line) {
        const auto count = static_cast<int>(line.offsets.size());
        if (count == static_cast<int>(stretch_of.size())) return;
        stretches.clear();
        stretch_of.assign(static_cast<std::size_t>(count), 0);
        for_each_run(line, count, [&](int from, int to, int offset) {
            const auto index = static_cast<std::uint32_t>(stretches.size());
            stretches.push_back({from, to, offset});
            for (int i = from; i < to; ++i) stretch_of[static_cast<std::size_t>(i)] = index;
        });
        const std::size_t runs = stretches.size();
        offsets.resize(runs);
        for (std::size_t r = 0; r < runs; ++r) offsets[r] = stretches[r].offset;
        consecutive = runs > 0 && offsets[0] >= 0;
        for (std::size_t r = 1; r < runs && consecutive; ++r) consecutive = offsets[r] == offsets[r - 1] + 1;
        inside_from = 0;
        inside_to = runs;
        while (inside_from < runs && offsets[inside_from] < 0) ++inside_from;
        while (inside_to > inside_from && offsets[inside_to - 1] < 0) --inside_to;
    }
};

// The pins of a band: where each reads the picture, and those beyond the
// region, which print nothing. The data bytes of a column are made once for
// each screen pixel the line crosses (a run of printer columns), and once for
// the columns beyond the region.
struct Pins {
    static constexpr int CLEAR = -2;
    std::vector<int> base;  // CLEAR, -1 (colour 0), or the pin's offset on the band axis
    std::vector<std::uint8_t> masks;    // the bit of each pin in its data byte
    bool along_row = false;             // the pins' offsets are columns of one row (landscape)
    std::vector<std::uint8_t> group_bytes;  // one data byte (or eight colours) a column, while they are made
    // Colour passes: the words that each pair of neighbouring pins of a byte
    // adds, by the pair's colours (17 of them: NO_DOTS adds nothing), and
    // columns made before, by the colours of their pins (made only from those).
    static constexpr std::uint8_t NO_DOTS = 0x10;  // a pin beyond the region, or none at that place of the byte
    std::vector<std::uint64_t> pair_words;  // made when first needed

    static constexpr int REMEMBERED_BITS = 8;
    struct Remembered {
        std::uint64_t colours;
        std::uint64_t words[4];
    };
    std::vector<Remembered> remembered;

    explicit Pins(int height)
        : base(static_cast<std::size_t>(height)), masks(static_cast<std::size_t>(height)) {
        const int bits = d.record.bits_per_byte;
        for (int k = 0; k < height; ++k) masks[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(1u << (bits - 1 - k % bits));
    }
    void place(const Layout& layout, int r0) {
        along_row = layout.turn != Turn::Portrait;
        for (std::size_t k = 0; k < base.size(); ++k) {
            int pin = pin_screen(layout, r0 + layout.band_sign * static_cast<int>(k));
            base[k] = pin == CLEAR_PIN ? CLEAR : band_offset(layout, pin);
        }
    }
    // The data bytes of the columns at the line offsets of `stretches` (-1:
    // beyond the region), `data_bytes` a column, column after column: pin k is
    // a dot where its pixel is not 0.
    void mono_columns(const DotMap& map, std::size_t data_bytes, std::vector<std::uint8_t>& made) {
        const std::size_t runs = map.stretches.size();  // held here: the stores below could be to anything
        made.assign(runs * data_bytes, 0);
        if (runs == 0) return;
        const bool consecutive = map.consecutive;
        const int* offsets = map.offsets.data();
        const auto bits = static_cast<std::size_t>(d.record.bits_per_byte);
        // Each data byte of the columns is made in a row of its own, then
        // set in its place in every column.
        std::vector<std::uint8_t>& bytes = group_bytes;
        for (std::size_t first = 0; first < base.size(); first += bits) {
            bytes.assign(runs, 0);
            std::uint8_t* out = bytes.data();
            const std::size_t end = std::min(first + bits, base.size());
            // Pins along a row (a landscape band) read a word of pixels a column.
            const bool by_word = !consecutive && (neighbour_columns(first, end, map, out) || window_columns(first, end, map, out));
            for (std::size_t k = first; k < end && !by_word; ++k) {
                if (base[k] < 0) continue;  // beyond the region or colour 0: never a dot
                const std::uint8_t* pixels = picture.origin + base[k];
                // Pins that follow on the same pixel (a head finer than the
                // screen) are read together.
                std::uint8_t mask = masks[k];
                while (k + 1 < end && base[k + 1] == base[k]) mask = static_cast<std::uint8_t>(mask | masks[++k]);
                if (consecutive) {
                    // Offsets that follow each other (a portrait band crossing every
                    // column): the pin is one pass along a row of the screen.
                    const std::uint8_t* row = pixels + offsets[0];
                    std::size_t r = 0;
                    for (; r + 8 <= runs; r += 8) {  // eight columns a word
                        std::uint64_t eight, made_eight;
                        std::memcpy(&eight, row + r, 8);
                        std::memcpy(&made_eight, out + r, 8);
                        made_eight |= nonzero_lanes(eight) * mask;
                        std::memcpy(out + r, &made_eight, 8);
                    }
                    for (; r < runs; ++r) out[r] |= row[r] != 0 ? mask : 0;
                    continue;
                }
                for (std::size_t r = map.inside_from; r < map.inside_to; ++r) {
                    out[r] |= static_cast<std::uint8_t>(mask & (0u - unsigned{pixels[offsets[r]] != 0}));
                }
            }
            if (data_bytes == 1) {
                made.swap(bytes);
                return;
            }
            std::uint8_t* put = made.data() + first / bits;
            for (std::size_t r = 0; r < runs; ++r, put += data_bytes) *put = out[r];
        }
    }

    // The data bytes of eight pins first..end - 1 on eight neighbouring pixels:
    // one word a column. False when the pins are not so.
    bool neighbour_columns(std::size_t first, std::size_t end, const DotMap& map, std::uint8_t* out) const {
        const int step = end - first == 8 ? neighbour_step(first) : 0;
        if (step == 0) return false;
        const std::uint8_t* pixels = picture.origin + base[step > 0 ? first : first + 7];
        for (std::size_t r = map.inside_from; r < map.inside_to; ++r) {
            std::uint64_t eight;
            std::memcpy(&eight, pixels + map.offsets[r], 8);
            out[r] = dot_byte(eight, step > 0);
        }
        return true;
    }

    // The data bytes of pins first..end - 1 when they read pixels within eight
    // neighbours of a row (a landscape band of a head finer than the screen,
    // several pins on one pixel): the eight pixels of a column are one word,
    // whose pattern of pixels not 0 gives the byte from a table. False otherwise.
    bool window_columns(std::size_t first, std::size_t end, const DotMap& map, std::uint8_t* out) const {
        // The eight pixels must be neighbours along a row: pins on columns, the
        // line's offsets rows.
        if (!along_row) return false;
        int low = base[first], high = base[first];
        for (std::size_t k = first; k < end; ++k) {
            if (base[k] < 0) return false;
            low = std::min(low, base[k]);
            high = std::max(high, base[k]);
        }
        if (high - low > 7 || picture.row_end < 7) return false;
        const int start = std::min(low, picture.row_end - 7);  // the eight pixels never pass the row's end
        std::uint8_t pixel_masks[8] = {};
        for (std::size_t k = first; k < end; ++k) pixel_masks[base[k] - start] |= masks[k];
        std::uint8_t table[256];
        table[0] = 0;
        for (unsigned pattern = 1; pattern < 256; ++pattern)
            table[pattern] = table[pattern & (pattern - 1)] | pixel_masks[std::countr_zero(pattern)];
        const std::uint8_t* pixels = picture.origin + start;
        for (std::size_t r = map.inside_from; r < map.inside_to; ++r) {
            std::uint64_t eight;
            std::memcpy(&eight, pixels + map.offsets[r], 8);
            out[r] = table[(nonzero_lanes(eight) * 0x0102040810204080ull) >> 56];  // pixel i as bit i
        }
        return true;
    }

    // +1 or -1 when pins first..first+7 read neighbouring pixels of the
    // picture, the first pin the leftmost or the rightmost; 0 otherwise.
    int neighbour_step(std::size_t first) const {
        for (int step : {1, -1}) {
            bool neighbours = base[first] >= 0;
            for (std::size_t k = first + 1; k < first + 8 && neighbours; ++k) neighbours = base[k] >= 0 && base[k] == base[k - 1] + step;
            if (neighbours) return step;
        }
        return 0;
    }

    // The data byte of eight pins whose pixels are the bytes of `eight` in
    // memory order, the first pin's pixel first (`first_lowest`) or last: a
    // pin is a dot where its pixel is not 0, the first pin in the highest bit.
    static std::uint8_t dot_byte(std::uint64_t eight, bool first_lowest) {
        // The multiplication gathers bit 0 of each byte into the top byte:
        // byte i into bit 7 - i, or into bit i.
        const std::uint64_t gather = first_lowest ? 0x8040201008040201ull : 0x0102040810204080ull;
        return static_cast<std::uint8_t>((nonzero_lanes(eight) * gather) >> 56);
    }
    void make_pair_words() {
        // A pin's words: its colour's pattern with its own bit alone kept, the
        // same in every data byte of a column.
        auto pin_word = [&](std::size_t j, std::size_t c, std::size_t pass) -> std::uint64_t {
            if (c == NO_DOTS || j >= masks.size()) return 0;
            return PASS_WORDS[pass][c] & (masks[j] * 0x0101010101010101ull);
        };
        pair_words.resize(4 * 17 * 17 * 4);
        for (std::size_t pair = 0; pair < 4; ++pair) {
            for (std::size_t a = 0; a < 17; ++a) {
                for (std::size_t b = 0; b < 17; ++b) {
                    std::uint64_t* adds = &pair_words[((pair * 17 + a) * 17 + b) * 4];
                    for (std::size_t pass = 0; pass < 4; ++pass) adds[pass] = pin_word(2 * pair, a, pass) | pin_word(2 * pair + 1, b, pass);
                }
            }
        }
        remembered.assign(std::size_t{1} << REMEMBERED_BITS, Remembered{~std::uint64_t{0}, {}});
    }

    // The data words of the columns at the line offsets of `stretches` in the
    // four colour passes: words[(r * 4 + pass) * data_bytes + byte], byte p
    // of a word the data byte at dot phase p. Pin k is a dot where bit k's
    // mask is set in its colour's pattern byte of the phase. The pins' colours
    // are read pin by pin along the line, and a column whose pins have the
    // colours of the one before it is not worked out again.
    void pass_columns(const DotMap& map, std::size_t data_bytes, std::vector<std::uint64_t>& words) {
        if (pair_words.empty()) make_pair_words();
        const std::size_t runs = map.stretches.size();
        const auto bits = static_cast<std::size_t>(d.record.bits_per_byte);
        const bool consecutive = map.consecutive;
        const int* offsets = map.offsets.data();
        words.resize(runs * 4 * data_bytes);  // every word is set below
        constexpr std::uint64_t LOW_BITS = 0x0F0F0F0F0F0F0F0Full;  // of each colour: a kept colour has its value's
        for (std::size_t first = 0; first < base.size(); first += bits) {
            const std::size_t end = std::min(first + bits, base.size());
            // Eight colours a column: those of the byte's pins.
            group_bytes.assign(runs * 8, NO_DOTS);
            std::size_t read = 0;  // columns read eight by eight
            if (consecutive && end - first == 8 && std::all_of(&base[first], &base[first] + 8, [](int b) { return b >= 0; })) {
                // Eight pins on eight rows, the columns side by side (a portrait
                // band): eight columns of eight pins are one square of bytes.
                for (; read + 8 <= runs; read += 8) {
                    std::uint64_t square[8];
                    for (std::size_t j = 0; j < 8; ++j) std::memcpy(&square[j], picture.origin + base[first + j] + offsets[read], 8);
                    transpose_bytes(square);
                    for (std::size_t j = 0; j < 8; ++j) {
                        const std::uint64_t colours = square[j] & LOW_BITS;
                        std::memcpy(group_bytes.data() + (read + j) * 8, &colours, 8);
                    }
                }
            } else if (const int step = end - first == 8 ? neighbour_step(first) : 0; step != 0) {
                // Eight pins on eight neighbouring pixels (a landscape band): a
                // column's colours are one word, in the pins' order.
                const std::uint8_t* pixels = picture.origin + base[step > 0 ? first : first + 7];
                for (; read < runs; ++read) {
                    const int o = offsets[read];
                    std::uint64_t colours = 0;
                    if (o >= 0) {
                        std::memcpy(&colours, pixels + o, 8);
                        colours &= LOW_BITS;
                        if (step < 0) colours = reversed_bytes(colours);
                    }
                    std::memcpy(group_bytes.data() + read * 8, &colours, 8);
                }
            }
            for (std::size_t k = first; k < end; ++k) {
                std::uint8_t* colour = group_bytes.data() + (k - first);
                if (base[k] == CLEAR) continue;
                if (base[k] < 0) {  // colour 0 all along
                    for (std::size_t r = 0; r < runs; ++r) colour[r * 8] = 0;
                    continue;
                }
                const std::uint8_t* pixels = picture.origin + base[k];
                for (std::size_t r = read; r < runs; ++r) {
                    const int o = offsets[r];
                    colour[r * 8] = o < 0 ? 0 : pixels[o] & 15;
                }
            }
            std::uint64_t* out = words.data() + first / bits;
            for (std::size_t r = 0; r < runs; ++r, out += 4 * data_bytes) {
                std::uint64_t colours;
                std::memcpy(&colours, group_bytes.data() + r * 8, 8);
                // Columns of the same colours recur: they are remembered by their colours.
                Remembered& entry = remembered[(colours * 0x9E3779B97F4A7C15ull) >> (64 - REMEMBERED_BITS)];
                std::uint64_t pass0 = 0, pass1 = 0, pass2 = 0, pass3 = 0;  // each its own register
                if (entry.colours == colours) {
                    pass0 = entry.words[0], pass1 = entry.words[1], pass2 = entry.words[2], pass3 = entry.words[3];
                } else {
                    const std::uint8_t* c = group_bytes.data() + r * 8;
                    for (std::size_t pair = 0; pair < 4; ++pair) {
                        const std::uint64_t* adds = &pair_words[((pair * 17 + c[2 * pair]) * 17 + c[2 * pair + 1]) * 4];
                        pass0 |= adds[0], pass1 |= adds[1], pass2 |= adds[2], pass3 |= adds[3];
                    }
                    entry.colours = colours;
                    entry.words[0] = pass0, entry.words[1] = pass1, entry.words[2] = pass2, entry.words[3] = pass3;
                }
                out[0] = pass0;
                out[data_bytes] = pass1;
                out[2 * data_bytes] = pass2;
                out[3 * data_bytes] = pass3;
            }
        }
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
    line.upto(dots_to(layout, layout.line_last));
    Pins pins(height);
    std::vector<std::uint8_t> band, made;
    std::vector<std::uint8_t> pass_bands[4];
    std::vector<std::vector<std::uint8_t>> columns;
    DotMap map;
    std::vector<std::uint64_t> words;
    const auto zeros = static_cast<std::size_t>(d.padding_bytes);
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
            line.upto(count);
            map.cover(line);
            const auto data_bytes = static_cast<std::size_t>(d.data_bytes);
            pins.mono_columns(map, data_bytes, made);
            const auto dots = static_cast<std::size_t>(std::max(count, 0));
            if (!data.transform) {
                // Each dot's column is its stretch's, the padding zeros after it.
                const std::size_t size = data_bytes + zeros;
                band.assign(size * dots, 0);
                std::uint8_t* put = band.data();
                if (size == 1) {
                    for (std::size_t i = 0; i < dots; ++i) put[i] = made[map.stretch_of[i]];
                } else {
                    // A few bytes a column: copied in place, without a call (24 pins: 3).
                    auto lay_out = [&](auto bytes) {
                        for (std::size_t i = 0; i < dots; ++i, put += size) {
                            const std::uint8_t* column = made.data() + map.stretch_of[i] * bytes;
                            for (std::size_t b = 0; b < bytes; ++b) put[b] = column[b];
                        }
                    };
                    if (data_bytes == 3) {
                        lay_out(std::integral_constant<std::size_t, 3>{});
                    } else {
                        lay_out(data_bytes);
                    }
                }
            } else {
                // Columns made ready to send (the same size or, with doubled
                // bytes, longer) once for each stretch, then laid out dot by dot.
                columns.assign(map.stretches.size(), {});
                for (std::size_t r = 0; r < map.stretches.size(); ++r) {
                    std::vector<std::uint8_t>& ready = columns[r];
                    ready.assign(made.data() + r * data_bytes, made.data() + (r + 1) * data_bytes);
                    data.apply(ready, 0);
                    ready.insert(ready.end(), zeros, 0);
                }
                for (std::size_t i = 0; i < dots; ++i) {
                    const std::vector<std::uint8_t>& ready = columns[map.stretch_of[i]];
                    band.insert(band.end(), ready.begin(), ready.end());
                }
            }
            output(band);
            end = finish_band(true, true);
        } else {
            // W counts the columns as the pin bands do, so the column count of
            // the band start stays right on a head with more pins than the band.
            int count = dots_to(layout, layout.line_last);
            d.band_bytes = count * (d.data_bytes + d.padding_bytes);
            line.upto(count);
            map.cover(line);
            // The columns of every stretch in the four passes, the pins read once.
            const auto per_run = static_cast<std::size_t>(d.data_bytes);
            pins.pass_columns(map, per_run, words);
            // The four passes' data, dot by dot: a dot's column words lie together.
            const auto dots = static_cast<std::size_t>(std::max(count, 0));
            for (std::vector<std::uint8_t>& pass_band : pass_bands) pass_band.resize(dots * per_run);
            std::uint8_t* puts[4] = {pass_bands[0].data(), pass_bands[1].data(), pass_bands[2].data(), pass_bands[3].data()};
            const std::uint32_t* stretch_of = map.stretch_of.data();
            for (std::size_t i = 0; i < dots; ++i) {
                const int shift = 8 * ((layout.line_first + layout.line_sign * static_cast<int>(i)) & 7);
                const std::uint64_t* column = words.data() + std::size_t{stretch_of[i]} * 4 * per_run;
                for (std::size_t at = i * per_run, b = 0; b < per_run; ++b, ++at) {
                    puts[0][at] = static_cast<std::uint8_t>(column[b] >> shift);
                    puts[1][at] = static_cast<std::uint8_t>(column[per_run + b] >> shift);
                    puts[2][at] = static_cast<std::uint8_t>(column[2 * per_run + b] >> shift);
                    puts[3][at] = static_cast<std::uint8_t>(column[3 * per_run + b] >> shift);
                }
            }
            for (int pass = 0; pass < 4; ++pass) {
                output_byte(ESC);
                output_byte('r');
                output_byte(PASS_RIBBONS[pass]);
                if (!send_control_string(BAND_START)) return false;
                std::vector<std::uint8_t>& pass_band = pass_bands[static_cast<std::size_t>(pass)];
                data.apply(pass_band, 0);
                output(pass_band);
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
    line.upto(full_count);
    const int planes = kind == RowKind::Planes || kind == RowKind::Levels ? 4 : 1;
    // The bytes of each plane of a line, made once for all the printer lines
    // that show one screen row (or column).
    std::array<std::vector<std::uint8_t>, 4> made;
    std::vector<std::uint8_t> packed, colours;
    int made_for = 0, count = 0;
    static const char HEX[] = "0123456789ABCDEF";
    for (int n = 0; n < d.bands; ++n) {
        int p = layout.band_first + layout.band_sign * n;
        int band_s = band_screen(layout, p);
        if (n == 0 || band_s != made_for) {
            made_for = band_s;
            count = shorten ? dots_to(layout, shortened_row_end(layout, band_s)) : full_count;
            line.upto(count);
            line_colours(line, band_offset(layout, band_s), count, colours);
            for (int plane = 0; plane < planes; ++plane) {
                auto& bytes = made[static_cast<std::size_t>(plane)];
                bytes.clear();
                switch (kind) {
                    case RowKind::Rows: pack_line(colours, count, bits, ANY_BIT, nullptr, bytes); break;
                    case RowKind::Planes: pack_line(colours, count, bits, plane, nullptr, bytes); break;
                    case RowKind::Levels: {
                        const DotBytes patterns = level_bytes(plane, band_s & 7);
                        pack_line(colours, count, bits, 0, &patterns, bytes);
                        break;
                    }
                    case RowKind::PostScript: {
                        // The image operator paints 1 as white: set dots go out as 0.
                        packed.clear();
                        pack_line(colours, count, bits, ANY_BIT, nullptr, packed);
                        bytes.resize(packed.size() * 2);
                        for (std::size_t k = 0; k < packed.size(); ++k) {
                            auto byte = static_cast<std::uint8_t>(~packed[k]);
                            bytes[2 * k] = static_cast<std::uint8_t>(HEX[byte >> 4]);
                            bytes[2 * k + 1] = static_cast<std::uint8_t>(HEX[byte & 15]);
                        }
                        continue;
                    }
                }
                data.apply(bytes, 0);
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
