/*
 * Gives the engines a Picture of the screen region, which either reads the source's pixel memory
 * in place or copies every pixel through kept_colour. The trim functions measure blank edges so
 * that a band can end early. Layouts map each turn of the page onto the printer region, LineTable
 * caches where each printer line falls in the Picture, and step_of gives the vertical step.
 */
#include "print/raster_page.h"

#include <algorithm>

namespace navora::raster {
namespace {

// The column where a left scan from x1 over blank pixels of colour c stops.
int scan_left(const Picture& picture, int row, int c) {
    // The scan never passes x0, so a row that is one colour throughout stops at x0.
    int column = picture.x1;
    while (column > picture.x0 && picture.colour(column, row) == c) --column;
    return column;
}

// The row after the last dot of columns c0..c1, scanning upwards; y0 when none.
int trim_bottom(const Picture& picture, int c0, int c1) {
    for (int row = picture.y1; row >= picture.y0; --row) {
        for (int column = c0; column <= c1; ++column) {
            if (mono_dot(picture.colour(column, row))) return row == picture.y1 ? row : row + 1;
        }
    }
    return picture.y0;
}

}  // namespace

Picture::Picture(const PixelSource& screen, int left, int top, int right, int bottom)
    : x0(left), y0(top), x1(right), y1(bottom) {
    if (screen.pixels) {
        stride = screen.max_x + 1;
        origin = screen.pixels + static_cast<std::size_t>(y0) * static_cast<std::size_t>(stride) +
                 static_cast<std::size_t>(x0);
        // Rows keep the whole screen's stride, so row_end runs from x0 to the screen's last
        // column, not to x1.
        row_end = screen.max_x - x0;
        for (int c = 0; c < 256; ++c) kept[static_cast<std::size_t>(c)] = kept_colour(c);
    } else {
        stride = x1 - x0 + 1;
        copy.resize(static_cast<std::size_t>(stride) * static_cast<std::size_t>(y1 - y0 + 1));
        std::uint8_t* out = copy.data();
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) *out++ = kept_colour(screen.pixel(x, y));
        }
        origin = copy.data();
        row_end = stride - 1;
        // The copy already holds kept colours, so its table is the identity; the in-place pixels
        // are raw, and their table holds kept_colour of each value.
        for (int c = 0; c < 256; ++c) kept[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
    }
}

int trim_right(const Picture& picture, int s0, int s1) {
    int largest = picture.x0;
    for (int row = s0; row <= s1; ++row) {
        // A dot in the last column keeps the full width at once. Otherwise each row is scanned
        // left over the colour found at x1, and the furthest stop wins: stops at 300 and 412 give
        // 413.
        int c = picture.colour(picture.x1, row);
        if (mono_dot(c)) return picture.x1;
        int stopped = scan_left(picture, row, c);
        if (stopped > largest) largest = stopped;
    }
    return largest < picture.x1 ? largest + 1 : picture.x1;
}

int trim_top(const Picture& picture, int c0, int c1) {
    for (int row = picture.y0; row <= picture.y1; ++row) {
        for (int column = c0; column <= c1; ++column) {
            // This gives the row above the first dot (or y0 itself when the dot is on the first
            // row), and y1 when no column holds a dot.
            if (mono_dot(picture.colour(column, row))) return row == picture.y0 ? row : row - 1;
        }
    }
    return picture.y1;
}

Layout layout_for(const PrinterDriver& d, Turn turn) {
    // Each turn sets the start, direction and extent of one printer axis, then the start,
    // direction and end of the other. Portrait starts at py0 and px0, both forwards; landscape
    // starts at px0 forwards and py1 backwards; the opposite turn starts at px1 backwards and py0
    // forwards.
    switch (turn) {
        case Turn::Landscape: return {turn, d.px0, 1, d.px1 - d.px0, d.py1, -1, d.py0};
        case Turn::Opposite: return {turn, d.px1, -1, d.px1 - d.px0, d.py0, 1, d.py1};
        case Turn::Portrait: break;
    }
    return {Turn::Portrait, d.py0, 1, d.py1 - d.py0, d.px0, 1, d.px1};
}

int shortened_end(const PrinterDriver& d, const Picture& picture, const Layout& layout, int lo, int hi) {
    switch (layout.turn) {
        // The trimmed screen coordinate is scaled into printer dots with its own axis's scale.
        case Turn::Portrait: return mul_div_round(trim_right(picture, lo, hi), d.x_scale, 1000);
        case Turn::Landscape: return mul_div_round(trim_top(picture, lo, hi), d.y_scale, 1000);
        case Turn::Opposite: return mul_div_round(trim_bottom(picture, lo, hi), d.y_scale, 1000);
    }
    return 0;
}

int shortened_row_end(const PrinterDriver& d, const Picture& picture, const Layout& layout, int s) {
    if (layout.turn != Turn::Portrait) return shortened_end(d, picture, layout, s, s);
    int c = picture.colour(picture.x1, s);
    // Portrait checks only row s, and a dot in the last column gives the full printer end px1.
    if (mono_dot(c)) return d.px1;
    return mul_div_round(scan_left(picture, s, c), d.x_scale, 1000);
}

void LineTable::upto(int count) {
    // The table is rebuilt from scratch, and only when more lines are asked for than it holds.
    if (count <= static_cast<int>(offsets.size())) return;
    const bool rows = layout.turn != Turn::Portrait;
    inside_from = inside_to = 0;
    offsets.clear();
    runs.clear();
    bool seen = false;
    for (int i = 0; i < count; ++i) {
        int s = line_screen(d, layout, layout.line_first + layout.line_sign * i);
        bool inside = rows ? s >= picture.y0 && s <= picture.y1 : s >= picture.x0 && s <= picture.x1;
        // Offsets count from the Picture's origin: a row times the stride when lines are rows, a
        // column otherwise. Lines outside the region get 0.
        int offset = !inside ? 0 : rows ? (s - picture.y0) * picture.stride : s - picture.x0;
        offsets.push_back(offset);
        if (!inside) continue;
        if (!seen) inside_from = i;
        // runs keeps one entry per change of offset among the inside lines, closed by {inside_to,
        // 0}. Offsets 0, 0, 640, 640 give {0,0}, {2,640}, {4,0}, and with no inside line only
        // {0,0} is left.
        if (!seen || offset != runs.back().offset) runs.push_back({i, offset});
        inside_to = i + 1;
        seen = true;
    }
    runs.push_back({inside_to, 0});
}

int step_of(const PrinterDriver& d, int rows) {
    // A record without v_units, or a zero resolution, steps one row at a time.
    if (d.record.v_units == 0 || d.v_resolution == 0) return 1;
    // For example, 24 rows at 216 units over a resolution of 72 give 72, and the result is kept to
    // 8 bits.
    return static_cast<std::uint8_t>(rows * d.record.v_units / d.v_resolution);
}

}  // namespace navora::raster
