// The row engines: a band is one printer row (or column, landscape) of dots,
// packed into bytes the first dot highest. Dot rows (F, H, P), colour planes
// (C), planes with dither levels (Q), and the PostScript image (S).
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "print/raster_engines.h"
#include "print/raster_page.h"

namespace navora::raster {
namespace {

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
void line_colours(const Picture& picture, const LineTable& line, int base, int count, std::vector<std::uint8_t>& colours) {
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

void output_line(PrinterDriver& d, const char* text) {
    for (; *text; ++text) output_byte(d, static_cast<std::uint8_t>(*text));
    output_byte(d, '\r');
    output_byte(d, '\n');
}

bool send_postscript_header(PrinterDriver& d) {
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
    output_line(d, "% Navora screen image: one bit per dot, rows top down");
    for (const Definition& definition : definitions) {
        char line[40];
        std::snprintf(line, sizeof line, "%s%4d  def", definition.name, definition.value);
        output_line(d, line);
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
    for (const char* line : program) output_line(d, line);
    return d.status == STATUS_OK;
}

}  // namespace

bool row_engine(PrinterDriver& d, RowKind kind) {
    Turn turn = kind == RowKind::Levels || kind == RowKind::PostScript ? Turn::Portrait : turn_of(d.orientation);
    Layout layout = layout_for(d, turn);
    d.bands = layout.band_span + 1;
    d.band = 1;
    d.step = step_of(d, 1);
    // The image operator reads one bit per dot, as its header says, whatever
    // the record's bits per byte.
    const int bits = kind == RowKind::PostScript ? 8 : d.record.bits_per_byte;
    const bool shorten = kind == RowKind::Rows && d.record.raster_mode != 'F';
    const int full_count = dots_to(layout, layout.line_last);
    d.band_bytes = (full_count - 1) / bits + 1;
    if (!send_control_string(d, GRAPHICS_START)) return false;
    if (kind == RowKind::PostScript && !send_postscript_header(d)) return false;

    const Picture picture(d.screen, d.x0, d.y0, d.x1, d.y1);
    const DataBytes data(d);
    LineTable line(d, picture, layout);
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
        int band_s = band_screen(d, layout, p);
        if (n == 0 || band_s != made_for) {
            made_for = band_s;
            count = shorten ? dots_to(layout, shortened_row_end(d, picture, layout, band_s)) : full_count;
            line.upto(count);
            line_colours(picture, line, band_offset(picture, layout, band_s), count, colours);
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
                if (!send_control_string(d, BAND_START)) return false;
                output(d, made[0]);
                end = finish_band(d, true, true);
                break;
            case RowKind::Planes:
                for (int plane = 0; plane < 4; ++plane) {
                    if (!send_control_string(d, BAND_START)) return false;
                    output(d, made[static_cast<std::size_t>(plane)]);
                }
                end = finish_band(d, true, true);
                break;
            case RowKind::Levels:
                for (int plane = 0; plane < 4; ++plane) {
                    d.plane_code = '0' + (d.band - 1) % 4 + 4 * plane;
                    if (!send_control_string(d, BAND_START)) return false;
                    output(d, made[static_cast<std::size_t>(plane)]);
                }
                end = finish_band(d, d.band % 4 == 0, true);
                break;
        }
        if (end == BandEnd::Fail) return false;
        if (end == BandEnd::Abort) break;
    }
    return send_control_string(d, GRAPHICS_END);
}

}  // namespace navora::raster
