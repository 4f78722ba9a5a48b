// The column engine (mode V and every letter no other engine takes): bands of
// dot columns, a pin a dot where its pixel is not 0, each band ending after
// its last dot.
#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "print/pin_bands.h"
#include "print/raster_engines.h"

namespace navora::raster {
namespace {

// 1 in each byte of a word whose byte is not 0, else 0: each byte's bits
// folded into its lowest one.
inline std::uint64_t nonzero_lanes(std::uint64_t eight) {
    eight |= eight >> 4;
    eight |= eight >> 2;
    eight |= eight >> 1;
    return eight & 0x0101010101010101ull;
}

// The data byte of eight pins whose pixels are the bytes of `eight` in
// memory order, the first pin's pixel first (`first_lowest`) or last: a
// pin is a dot where its pixel is not 0, the first pin in the highest bit.
std::uint8_t dot_byte(std::uint64_t eight, bool first_lowest) {
    // The multiplication gathers bit 0 of each byte into the top byte:
    // byte i into bit 7 - i, or into bit i.
    const std::uint64_t gather = first_lowest ? 0x8040201008040201ull : 0x0102040810204080ull;
    return static_cast<std::uint8_t>((nonzero_lanes(eight) * gather) >> 56);
}

// The data bytes of eight pins first..end - 1 on eight neighbouring pixels:
// one word a column. False when the pins are not so.
bool neighbour_columns(const Pins& pins, const Picture& picture, std::size_t first, std::size_t end,
                       const DotMap& map, std::uint8_t* out) {
    const int step = end - first == 8 ? pins.neighbour_step(first) : 0;
    if (step == 0) return false;
    const std::uint8_t* pixels = picture.origin + pins.base[step > 0 ? first : first + 7];
    const int* offsets = map.offsets.data();  // held here: the stores below could be to anything
    for (std::size_t r = map.inside_from; r < map.inside_to; ++r) {
        std::uint64_t eight;
        std::memcpy(&eight, pixels + offsets[r], 8);
        out[r] = dot_byte(eight, step > 0);
    }
    return true;
}

// The data bytes of pins first..end - 1 when they read pixels within eight
// neighbours of a row (a landscape band of a head finer than the screen,
// several pins on one pixel): the eight pixels of a column are one word,
// whose pattern of pixels not 0 gives the byte from a table. False otherwise.
bool window_columns(const Pins& pins, const Picture& picture, std::size_t first, std::size_t end, const DotMap& map,
                    std::uint8_t* out) {
    const std::vector<int>& base = pins.base;
    // The eight pixels must be neighbours along a row: pins on columns, the
    // line's offsets rows.
    if (!pins.along_row) return false;
    int low = base[first], high = base[first];
    for (std::size_t k = first; k < end; ++k) {
        if (base[k] < 0) return false;
        low = std::min(low, base[k]);
        high = std::max(high, base[k]);
    }
    if (high - low > 7 || picture.row_end < 7) return false;
    const int start = std::min(low, picture.row_end - 7);  // the eight pixels never pass the row's end
    std::uint8_t pixel_masks[8] = {};
    for (std::size_t k = first; k < end; ++k) pixel_masks[base[k] - start] |= pins.masks[k];
    std::uint8_t table[256];
    table[0] = 0;
    for (unsigned pattern = 1; pattern < 256; ++pattern)
        table[pattern] = table[pattern & (pattern - 1)] | pixel_masks[std::countr_zero(pattern)];
    const std::uint8_t* pixels = picture.origin + start;
    const int* offsets = map.offsets.data();
    for (std::size_t r = map.inside_from; r < map.inside_to; ++r) {
        std::uint64_t eight;
        std::memcpy(&eight, pixels + offsets[r], 8);
        out[r] = table[(nonzero_lanes(eight) * 0x0102040810204080ull) >> 56];  // pixel i as bit i
    }
    return true;
}

class ColumnBands final : public PinBandSender {
   public:
    BandEnd send_band(PinPage& page, int r0) override;

   private:
    // The data bytes of the columns at the line offsets of the map's
    // stretches (-1: beyond the region), `data_bytes` a column, column after
    // column: pin k is a dot where its pixel is not 0.
    void make_columns(const Pins& pins, const Picture& picture, const DotMap& map, std::size_t data_bytes);

    std::vector<std::uint8_t> band, made;
    std::vector<std::uint8_t> group_bytes;  // one data byte a column, while they are made
    std::vector<std::vector<std::uint8_t>> columns;
};

void ColumnBands::make_columns(const Pins& pins, const Picture& picture, const DotMap& map, std::size_t data_bytes) {
    const std::vector<int>& base = pins.base;
    const std::size_t runs = map.stretches.size();  // held here: the stores below could be to anything
    made.assign(runs * data_bytes, 0);
    if (runs == 0) return;
    const bool consecutive = map.consecutive;
    const int* offsets = map.offsets.data();
    const auto bits = static_cast<std::size_t>(pins.bits);
    // Each data byte of the columns is made in a row of its own, then
    // set in its place in every column.
    std::vector<std::uint8_t>& bytes = group_bytes;
    for (std::size_t first = 0; first < base.size(); first += bits) {
        bytes.assign(runs, 0);
        std::uint8_t* out = bytes.data();
        const std::size_t end = std::min(first + bits, base.size());
        // Pins along a row (a landscape band) read a word of pixels a column.
        const bool by_word = !consecutive && (neighbour_columns(pins, picture, first, end, map, out) ||
                                              window_columns(pins, picture, first, end, map, out));
        for (std::size_t k = first; k < end && !by_word; ++k) {
            if (base[k] < 0) continue;  // beyond the region or colour 0: never a dot
            const std::uint8_t* pixels = picture.origin + base[k];
            // Pins that follow on the same pixel (a head finer than the
            // screen) are read together.
            std::uint8_t mask = pins.masks[k];
            while (k + 1 < end && base[k + 1] == base[k]) mask = static_cast<std::uint8_t>(mask | pins.masks[++k]);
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

BandEnd ColumnBands::send_band(PinPage& page, int r0) {
    PrinterDriver& d = page.d;
    const Layout& layout = page.layout;
    const int height = d.record.band_height;
    band.clear();
    // The screen rows (portrait) or columns that the band's pins cover.
    int lo = band_screen(d, layout, r0);
    int hi = band_screen(d, layout, r0 + layout.band_sign * (height - 1));
    if (layout.turn == Turn::Opposite) std::swap(lo, hi);
    const bool rows = layout.turn == Turn::Portrait;
    hi = std::min(hi, rows ? d.y1 : d.x1);
    lo = std::max(lo, rows ? d.y0 : d.x0);
    int count = dots_to(layout, shortened_end(d, page.picture, layout, lo, hi));
    d.band_bytes = count * (d.data_bytes + d.padding_bytes);
    if (!send_control_string(d, BAND_START)) return BandEnd::Fail;
    page.line.upto(count);
    page.map.cover(page.line);
    const DotMap& map = page.map;
    const auto data_bytes = static_cast<std::size_t>(d.data_bytes);
    const auto zeros = static_cast<std::size_t>(d.padding_bytes);
    make_columns(page.pins, page.picture, map, data_bytes);
    const auto dots = static_cast<std::size_t>(std::max(count, 0));
    const std::uint32_t* stretch_of = map.stretch_of.data();  // held here: the stores below could be to anything
    if (!page.data.transform) {
        // Each dot's column is its stretch's, the padding zeros after it.
        const std::size_t size = data_bytes + zeros;
        band.assign(size * dots, 0);
        std::uint8_t* put = band.data();
        const std::uint8_t* all_columns = made.data();
        if (size == 1) {
            for (std::size_t i = 0; i < dots; ++i) put[i] = all_columns[stretch_of[i]];
        } else {
            // A few bytes a column: copied in place, without a call (24 pins: 3).
            auto lay_out = [&](auto bytes) {
                for (std::size_t i = 0; i < dots; ++i, put += size) {
                    const std::uint8_t* column = all_columns + stretch_of[i] * bytes;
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
            page.data.apply(ready, 0);
            ready.insert(ready.end(), zeros, 0);
        }
        for (std::size_t i = 0; i < dots; ++i) {
            const std::vector<std::uint8_t>& ready = columns[stretch_of[i]];
            band.insert(band.end(), ready.begin(), ready.end());
        }
    }
    output(d, band);
    return finish_band(d, true, true);
}

}  // namespace

bool column_engine(PrinterDriver& d) {
    ColumnBands bands;
    return run_pin_bands(d, bands);
}

}  // namespace navora::raster
