// What the DXF and HPGL writers share: the block that gathers their output, the
// running count on the console, the slide and output files of an operation, and
// the writers themselves working from an open slide to an open output.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/dos_files.h"
#include "driver/errors.h"
#include "slide/slide_file.h"

namespace navora {

// ---- output ------------------------------------------------------------------

// Output is gathered here and written in large pieces: the writers emit many
// small groups and commands. A failed write is remembered and ends the work.
struct OutputBlock {
    static constexpr std::size_t SIZE = 1 << 16;
    static constexpr std::size_t SLACK = 256;  // one group or command never needs more
    std::FILE* file = nullptr;
    std::vector<char> bytes = std::vector<char>(SIZE + SLACK);
    std::size_t used = 0;
    bool failed = false;
};

void flush_output(OutputBlock& out);

// Room for `count` more bytes (at most SLACK) at out.bytes[out.used].
inline char* output_room(OutputBlock& out, std::size_t count) {
    if (out.used + count > OutputBlock::SIZE + OutputBlock::SLACK) flush_output(out);
    return out.bytes.data() + out.used;
}

inline void put_bytes(OutputBlock& out, const void* data, std::size_t count) {
    if (count > OutputBlock::SLACK) {
        flush_output(out);
        if (std::fwrite(data, 1, count, out.file) != count) out.failed = true;
        return;
    }
    char* at = output_room(out, count);
    if (count <= 16) {
        // Commands and group codes are a few bytes: a loop, not a call.
        const auto* from = static_cast<const char*>(data);
        for (std::size_t i = 0; i < count; ++i) at[i] = from[i];
    } else {
        std::memcpy(at, data, count);
    }
    out.used += count;
    if (out.used >= OutputBlock::SIZE) flush_output(out);
}

inline void put_text(OutputBlock& out, std::string_view text) { put_bytes(out, text.data(), text.size()); }

// Decimal digits of a value, with a minus sign when negative; gives the end.
// Two digits at a time from a table: coordinates are most of what the writers write.
inline char* format_decimal(char* at, long value) {
    static constexpr char PAIRS[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    unsigned long magnitude = value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    if (value < 0) *at++ = '-';
    char digits[24];
    char* end = digits + sizeof digits;
    char* first = end;
    while (magnitude >= 100) {
        std::size_t pair = (magnitude % 100) * 2;
        magnitude /= 100;
        *--first = PAIRS[pair + 1];
        *--first = PAIRS[pair];
    }
    if (magnitude >= 10) {
        *--first = PAIRS[magnitude * 2 + 1];
        *--first = PAIRS[magnitude * 2];
    } else {
        *--first = static_cast<char>('0' + magnitude);
    }
    std::memcpy(at, first, static_cast<std::size_t>(end - first));
    return at + (end - first);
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
    double product = std::trunc(y * y_factor);
    if (!(product > -32768.0)) return product != product ? 0 : -32768;
    if (product > 32767.0) return 32767;
    return static_cast<std::int16_t>(product);
}

// ---- the running count ----------------------------------------------------------

// The count after "Lines written:" or "Commands written:". On a terminal it is
// rewritten in place every few hundred steps and at the end; in the menu shell
// it is not shown at all.
struct Progress {
    long value = 0;
    long next_show = 0;
    bool shown = false;  // on the console at all
    ConsoleCounter console;
};

void progress_start(Progress& progress, std::string_view label);
void progress_show(Progress& progress);
void progress_finish(Progress& progress);

inline void progress_add(Progress& progress, long count) {
    progress.value += count;
    if (progress.console.live && progress.value >= progress.next_show) progress_show(progress);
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

// ---- the operations' files --------------------------------------------------------

// Opens the slide to convert: "TMPSLD$$.SLD" when the shell works on a library
// entry, otherwise the slide argument with ".SLD". Sets slide_path; reports the
// failure and gives null when it cannot be opened.
FilePtr open_conversion_input();

// Whether the slide's screen size can be converted: high x and high y above 0,
// as the renderer requires. Reports a damaged slide and gives false otherwise;
// the stream is back at the slide's start when it gives true.
bool screen_size_usable(std::FILE* slide);

// The output named after the whole slide name with `extension`, in the current
// directory (a slide C:\SLIDES\DOOR.SLD gives DOOR.DXF).
std::string conversion_output_path(std::string_view extension);

// Whether the output may be written: it does not exist or the user agrees. A no
// on the command line ends the program with status 2; in the shell it gives false.
bool may_write_output(const std::string& path);

// Runs one conversion of the slide argument into the output named after it with
// `extension`: input, overwrite question, output created (`cant_open` reported
// when it cannot be), the counter after `counter_label`, and the output kept only
// when the conversion ended Done; otherwise it is removed and the failure
// reported. `output_path` is the path buffer that receives the output's name.
using Converter = ConvertEnd (*)(std::FILE* slide, OutputBlock& out, Progress& progress);
void run_conversion(std::string_view extension, std::string& output_path, ErrorCode cant_open,
                    std::string_view counter_label, Converter convert);

}  // namespace navora
