// What every raster engine works with while it prints a page: the picture of
// the screen region it reads, how bands and lines lie on the printer region,
// where the dots of a line fall on the screen, the graphics data bytes made
// ready to send, and the end of a band.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "print/printer_driver.h"

namespace navora::raster {

constexpr std::uint8_t CR = 0x0D;
constexpr std::uint8_t ESC = 0x1B;

// A pattern of dots that shades a colour: a byte for each of eight phases.
using Pattern = std::array<std::uint8_t, 8>;
constexpr Pattern repeated(std::uint8_t a, std::uint8_t b) { return {a, b, a, b, a, b, a, b}; }
constexpr Pattern SOLID = repeated(0xFF, 0xFF);

// Colours above 15 (256-colour screens) print as dots in the mono engines; the
// plane and pattern engines take the low four bits.
inline bool mono_dot(int colour) { return colour != 0; }

// The engines ask only whether a colour is 0 and for its low four bits, so a
// colour is kept as those bits with ANY_COLOUR added when it is not 0.
constexpr std::uint8_t ANY_COLOUR = 0x10;
inline std::uint8_t kept_colour(int c) { return static_cast<std::uint8_t>((c & 15) | (c != 0 ? ANY_COLOUR : 0)); }

// The screen region x0..x1, y0..y1 of the page as the engine reads it: the
// source's own memory, or, from a pixel source without memory, a copy read
// once. A printer dot is then a table look-up, not a call through the source.
struct Picture {
    Picture(const PixelSource& screen, int left, int top, int right, int bottom);
    Picture(const Picture&) = delete;  // the origin may point into the copy
    Picture& operator=(const Picture&) = delete;

    // The kept colour of a pixel of the screen region; 0 outside it.
    int colour(int sx, int sy) const {
        if (sx < x0 || sx > x1 || sy < y0 || sy > y1) return 0;
        return kept[origin[static_cast<std::ptrdiff_t>(sy - y0) * stride + (sx - x0)]];
    }

    int x0, y0, x1, y1;
    const std::uint8_t* origin = nullptr;  // pixel (x0, y0)
    int stride = 0;                        // from one row to the next
    int row_end = 0;                       // the last offset along a row that can be read from the origin
    std::array<std::uint8_t, 256> kept{};  // kept colour of each stored value
    std::vector<std::uint8_t> copy;        // kept colours, when read through the source
};

// The screen column after the last dot of screen rows s0..s1 (x1 when the
// band is dotted at its right edge): where a portrait band may end.
int trim_right(const Picture& picture, int s0, int s1);

// The screen row before the first dot of screen columns c0..c1 (y0 when it is
// the first row, y1 when there is no dot): where a landscape line may end.
int trim_top(const Picture& picture, int c0, int c1);

enum class Turn { Portrait, Landscape, Opposite };

inline Turn turn_of(int orientation) {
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

Layout layout_for(const PrinterDriver& d, Turn turn);

inline int screen_x(const PrinterDriver& d, int px) { return mul_div_round(px, 1000, d.x_scale); }
inline int screen_y(const PrinterDriver& d, int py) { return mul_div_round(py, 1000, d.y_scale); }

// The screen row (portrait) or column of a printer coordinate on the band axis.
inline int band_screen(const PrinterDriver& d, const Layout& layout, int p) {
    return layout.turn == Turn::Portrait ? screen_y(d, p) : screen_x(d, p);
}

// A pin of a band that lies beyond the region prints nothing, whatever the
// engine's patterns would make of colour 0.
constexpr int CLEAR_PIN = -0x10000;

inline int pin_screen(const PrinterDriver& d, const Layout& layout, int p) {
    switch (layout.turn) {
        case Turn::Portrait: {
            int s = screen_y(d, p);
            return s > d.y1 ? CLEAR_PIN : s;
        }
        case Turn::Landscape: {
            int s = screen_x(d, p);
            return s > d.x1 ? CLEAR_PIN : s;
        }
        case Turn::Opposite: return p < d.px0 ? CLEAR_PIN : screen_x(d, p);
    }
    return CLEAR_PIN;
}

inline int line_screen(const PrinterDriver& d, const Layout& layout, int p) {
    return layout.turn == Turn::Portrait ? screen_x(d, p) : screen_y(d, p);
}

inline int dots_to(const Layout& layout, int last) { return (last - layout.line_first) * layout.line_sign + 1; }

// The offset in the picture of a screen row (portrait) or column on the band
// axis, or -1 beyond the region.
inline int band_offset(const Picture& picture, const Layout& layout, int s) {
    if (layout.turn == Turn::Portrait) return s >= picture.y0 && s <= picture.y1 ? (s - picture.y0) * picture.stride : -1;
    return s >= picture.x0 && s <= picture.x1 ? s - picture.x0 : -1;
}

// The last printer dot of a band whose pins cover screen rows (portrait) or
// columns lo..hi, when its blank end is left out.
int shortened_end(const PrinterDriver& d, const Picture& picture, const Layout& layout, int lo, int hi);

// The same for one row of the row engines: portrait rows end at their last
// dot, without the extra blank column of the pin bands.
int shortened_row_end(const PrinterDriver& d, const Picture& picture, const Layout& layout, int s);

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
    const PrinterDriver& d;
    const Picture& picture;
    const Layout& layout;
    std::vector<int> offsets;
    std::vector<Run> runs;  // and an end marker at inside_to
    int inside_from = 0, inside_to = 0;
    LineTable(const PrinterDriver& driver, const Picture& p, const Layout& l) : d(driver), picture(p), layout(l) {}
    // The table of the first `count` dots (kept when it is long enough).
    void upto(int count);
    // The runs that begin before `count`, each up to the next one's start (or count).
    std::size_t runs_before(int count) const {
        std::size_t n = 0;
        while (n + 1 < runs.size() && runs[n].from < count) ++n;
        return n;
    }
};

// Graphics data bytes as the driver sends them: through the record's
// transform (a table made once per page), a byte equal to the doubled byte twice.
struct DataBytes {
    bool transform;
    std::uint8_t doubled;
    std::array<std::uint8_t, 256> table{};
    explicit DataBytes(const PrinterDriver& d) : transform(d.transform), doubled(d.record.double_byte) {
        for (int b = 0; b < 256; ++b)
            table[static_cast<std::size_t>(b)] = transform_data_byte(d.record, static_cast<std::uint8_t>(b));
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

inline void output(PrinterDriver& d, const std::vector<std::uint8_t>& bytes) {
    output_bytes(d, bytes.data(), bytes.size());
}

enum class BandEnd { Next, Abort, Fail };

// The end of every band: the band-end string, the status check, the progress
// callback, the Y cursor and the band number.
inline BandEnd finish_band(PrinterDriver& d, bool send_end, bool check_status) {
    if (send_end && !send_control_string(d, BAND_END)) return BandEnd::Fail;
    if (check_status && status_ends_page(d.status)) return BandEnd::Fail;
    if (d.progress && d.progress(d.band, d.bands)) return BandEnd::Abort;
    d.y_cursor += d.step;
    ++d.band;
    return BandEnd::Next;
}

// The Y cursor's step over a band of `rows` printer rows.
int step_of(const PrinterDriver& d, int rows);

}  // namespace navora::raster
