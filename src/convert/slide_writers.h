// What the DXF and HPGL writers share: the block that gathers their output, the
// running count, the operation around them, and the writers themselves working
// from an open slide to an open output.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/converters.h"
#include "convert/output_block.h"
#include "core/errors.h"
#include "slide/slide_file.h"

namespace navora {

// ---- output ------------------------------------------------------------------

// The decimal text of every number from -9,999 to 9,999 in eight bytes: the
// text left-aligned, its length in the last byte. Coordinates are most of what
// the writers write, and a look-up writes one with one load and one store.
constexpr long TABLED_DECIMALS = 9999;

struct DecimalTable {
    char entry[2 * TABLED_DECIMALS + 1][8] = {};
};

constexpr DecimalTable make_decimal_table() {
    DecimalTable table;
    for (long value = -TABLED_DECIMALS; value <= TABLED_DECIMALS; ++value) {
        char* entry = table.entry[value + TABLED_DECIMALS];
        long magnitude = value < 0 ? -value : value;
        int sign = value < 0 ? 1 : 0;
        int digits = magnitude >= 1000 ? 4 : magnitude >= 100 ? 3 : magnitude >= 10 ? 2 : 1;
        if (sign) entry[0] = '-';
        for (int i = sign + digits - 1; i >= sign; --i, magnitude /= 10) entry[i] = static_cast<char>('0' + magnitude % 10);
        entry[7] = static_cast<char>(sign + digits);
    }
    return table;
}

inline constexpr DecimalTable DECIMALS = make_decimal_table();

// Decimal digits of a value, with a minus sign when negative; gives the end.
// Writes up to 8 bytes past the start (the output block's slack covers them).
inline char* format_decimal(char* at, long value) {
    if (static_cast<unsigned long>(value + TABLED_DECIMALS) <= 2 * TABLED_DECIMALS) {
        const char* entry = DECIMALS.entry[value + TABLED_DECIMALS];
        std::memcpy(at, entry, 8);
        return at + entry[7];
    }
    // Larger values: the sign, then the digits from the last back.
    unsigned long magnitude = value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    if (value < 0) *at++ = '-';
    char digits[20];
    char* first = digits + sizeof digits;
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    auto count = static_cast<std::size_t>(digits + sizeof digits - first);
    std::memcpy(at, first, count);
    return at + count;
}

inline void put_decimal(OutputBlock& out, long value) {
    char* start = output_room(out, 24);
    out.used += static_cast<std::size_t>(format_decimal(start, value) - start);
    if (out.used >= OutputBlock::SIZE) flush_output(out);
}

// ---- coordinates --------------------------------------------------------------

// y × the slide's y factor, truncated toward zero into a 16-bit value (held at
// the ends of the 16-bit range rather than wrapped round to the other sign).
inline std::int16_t scaled_y(std::int16_t y, double y_factor) {
    if (y_factor == 1.0) return y;  // real slides: square pixels
    double product = y * y_factor;
    if (!(product > -32768.0)) return product != product ? 0 : -32768;
    if (product >= 32767.0) return 32767;
    return static_cast<std::int16_t>(static_cast<int>(product));  // the conversion truncates
}

// scaled_y of every 16-bit y, looked up: the writers scale two of them per
// vector. Built only when the factor is not 1.
class ScaledY {
   public:
    explicit ScaledY(double y_factor) : factor_(y_factor) {
        if (y_factor == 1.0) return;
        table_.resize(65536);
        for (int y = -32768; y <= 32767; ++y) table_[static_cast<std::size_t>(y + 32768)] = scaled_y(static_cast<std::int16_t>(y), y_factor);
        zero_ = table_.data() + 32768;
    }
    ScaledY(const ScaledY& other) : factor_(other.factor_), table_(other.table_) {
        if (!table_.empty()) zero_ = table_.data() + 32768;
    }
    ScaledY& operator=(ScaledY other) {
        std::swap(factor_, other.factor_);
        std::swap(table_, other.table_);
        zero_ = table_.empty() ? nullptr : table_.data() + 32768;
        return *this;
    }
    std::int16_t operator()(std::int16_t y) const { return zero_ ? zero_[y] : y; }
    double factor() const { return factor_; }

   private:
    double factor_;
    std::vector<std::int16_t> table_;
    const std::int16_t* zero_ = nullptr;  // the entry of y = 0; null when the factor is 1
};

// ---- the running count ----------------------------------------------------------

// The count after "Lines written:" or "Commands written:". The interaction
// hears of it every few hundred steps and at the end; without one it is only
// counted.
struct Progress {
    long value = 0;
    long next_show = LONG_MAX;  // the count at which the interaction next hears of it
    Interaction* ui = nullptr;
};

void progress_show(Progress& progress);

inline void progress_add(Progress& progress, long count) {
    progress.value += count;
    if (progress.value >= progress.next_show) progress_show(progress);
}

// ---- the writers ----------------------------------------------------------------

enum class ConvertEnd : std::uint8_t {
    Done,
    Truncated,  // the slide ended before its end record
    BadFill,    // a fill with an impossible vertex count
    WriteFailed,
};

// How a conversion ends when the slide reader stops before the end record.
inline ConvertEnd damage_of(SlideRead read) {
    return read == SlideRead::BadFill ? ConvertEnd::BadFill : ConvertEnd::Truncated;
}

// Reads the slide at the start of `slide` and writes its DXF (ASCII or binary)
// through `out`, counting what it writes.
ConvertEnd convert_to_dxf(std::FILE* slide, OutputBlock& out, bool binary, Progress& progress);

// Reads the slide at the start of `slide` (once per pen with `by_pen`, as with
// Pen Order; `join_ends` is End Point) and
// writes its HPGL plot through `out`, counting the commands.
ConvertEnd convert_to_hpgl(std::FILE* slide, OutputBlock& out, bool by_pen, bool join_ends, Progress& progress);

// ---- the operation ------------------------------------------------------------------

// What tells one converter from the other: the output's extension, the code of
// the failure to create it, the label of the count, and the writer.
struct Conversion {
    std::string_view extension;
    ErrorCode cant_open;
    std::string_view counter_label;
    ConvertEnd (*convert)(std::FILE* slide, OutputBlock& out, const Options& options, Progress& progress);
};

// Converts the slide of the request into the output named after it: the slide
// checked, the output created and the overwrite asked, the count shown, and the
// output kept only when the conversion ended Done; otherwise it is removed.
Result<Outcome> run_conversion(const ConvertRequest& request, const Options& options, Interaction& ui,
                               const Conversion& conversion);

}  // namespace navora
