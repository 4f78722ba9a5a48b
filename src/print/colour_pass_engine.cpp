// The colour-pass engine (mode D): each band printed four times, once through
// each ribbon, the dots of a colour in a pass a pattern of the dot's phase.
#include <algorithm>
#include <array>
#include <cstring>

#include "print/pin_bands.h"
#include "print/raster_engines.h"

namespace navora::raster {
namespace {

// The dots of each colour in each of the four ribbon passes, and the ribbon
// each pass selects.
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

class PassBands final : public PinBandSender {
   public:
    BandEnd send_band(PinPage& page, int r0) override;

   private:
    void make_pair_words(const Pins& pins);
    // The data words of the columns at the line offsets of the map's
    // stretches in the four colour passes: words[(r * 4 + pass) * data_bytes
    // + byte], byte p of a word the data byte at dot phase p. Pin k is a dot
    // where bit k's mask is set in its colour's pattern byte of the phase. The
    // pins' colours are read pin by pin along the line, and a column whose
    // pins have the colours of the one before it is not worked out again.
    void make_columns(const Pins& pins, const Picture& picture, const DotMap& map, std::size_t data_bytes);

    // The words that each pair of neighbouring pins of a byte adds, by the
    // pair's colours (17 of them: NO_DOTS adds nothing), and columns made
    // before, by the colours of their pins (made only from those).
    static constexpr std::uint8_t NO_DOTS = 0x10;  // a pin beyond the region, or none at that place of the byte
    std::vector<std::uint64_t> pair_words;  // made when first needed
    static constexpr int REMEMBERED_BITS = 8;
    struct Remembered {
        std::uint64_t colours;
        std::uint64_t words[4];
    };
    std::vector<Remembered> remembered;

    std::vector<std::uint8_t> group_bytes;  // eight colours a column, while they are made
    std::vector<std::uint64_t> words;
    std::vector<std::uint8_t> pass_bands[4];
};

void PassBands::make_pair_words(const Pins& pins) {
    // A pin's words: its colour's pattern with its own bit alone kept, the
    // same in every data byte of a column.
    auto pin_word = [&](std::size_t j, std::size_t c, std::size_t pass) -> std::uint64_t {
        if (c == NO_DOTS || j >= pins.masks.size()) return 0;
        return PASS_WORDS[pass][c] & (pins.masks[j] * 0x0101010101010101ull);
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

void PassBands::make_columns(const Pins& pins, const Picture& picture, const DotMap& map, std::size_t data_bytes) {
    if (pair_words.empty()) make_pair_words(pins);
    const std::vector<int>& base = pins.base;
    const std::size_t runs = map.stretches.size();
    const auto bits = static_cast<std::size_t>(pins.bits);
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
        } else if (const int step = end - first == 8 ? pins.neighbour_step(first) : 0; step != 0) {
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
            if (base[k] == Pins::CLEAR) continue;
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

BandEnd PassBands::send_band(PinPage& page, int) {
    PrinterDriver& d = page.d;
    const Layout& layout = page.layout;
    // W counts the columns as the pin bands do, so the column count of
    // the band start stays right on a head with more pins than the band.
    int count = dots_to(layout, layout.line_last);
    d.band_bytes = count * (d.data_bytes + d.padding_bytes);
    page.line.upto(count);
    page.map.cover(page.line);
    // The columns of every stretch in the four passes, the pins read once.
    const auto per_run = static_cast<std::size_t>(d.data_bytes);
    make_columns(page.pins, page.picture, page.map, per_run);
    // The four passes' data, dot by dot: a dot's column words lie together.
    const auto dots = static_cast<std::size_t>(std::max(count, 0));
    for (std::vector<std::uint8_t>& pass_band : pass_bands) pass_band.resize(dots * per_run);
    std::uint8_t* puts[4] = {pass_bands[0].data(), pass_bands[1].data(), pass_bands[2].data(), pass_bands[3].data()};
    const std::uint32_t* stretch_of = page.map.stretch_of.data();
    const std::uint64_t* all_words = words.data();  // held here: the stores below could be to anything
    for (std::size_t i = 0; i < dots; ++i) {
        const int shift = 8 * ((layout.line_first + layout.line_sign * static_cast<int>(i)) & 7);
        const std::uint64_t* column = all_words + std::size_t{stretch_of[i]} * 4 * per_run;
        for (std::size_t at = i * per_run, b = 0; b < per_run; ++b, ++at) {
            puts[0][at] = static_cast<std::uint8_t>(column[b] >> shift);
            puts[1][at] = static_cast<std::uint8_t>(column[per_run + b] >> shift);
            puts[2][at] = static_cast<std::uint8_t>(column[2 * per_run + b] >> shift);
            puts[3][at] = static_cast<std::uint8_t>(column[3 * per_run + b] >> shift);
        }
    }
    for (int pass = 0; pass < 4; ++pass) {
        output_byte(d, ESC);
        output_byte(d, 'r');
        output_byte(d, PASS_RIBBONS[pass]);
        if (!send_control_string(d, BAND_START)) return BandEnd::Fail;
        std::vector<std::uint8_t>& pass_band = pass_bands[static_cast<std::size_t>(pass)];
        page.data.apply(pass_band, 0);
        output(d, pass_band);
        output_data_byte(d, CR);
        if (status_ends_page(d.status)) return BandEnd::Fail;
    }
    return finish_band(d, true, false);
}

}  // namespace

bool colour_pass_engine(PrinterDriver& d) {
    PassBands bands;
    return run_pin_bands(d, bands);
}

}  // namespace navora::raster
