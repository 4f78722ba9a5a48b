// The options of every operation: the modifier letters of the command line,
// the shell's settings, and the eight values of the saved defaults, in the
// order the saved block holds them.
#pragma once

#include <cstdint>

namespace navora {

struct Options {
    std::int16_t display_type = 0;         // 0 detect, 1 8514 low, 2 8514 high
    std::int16_t print_after_display = 0;  // print the screen when a display ends
    std::int16_t show_names = 0;           // write the slide name on the drawing
    std::int16_t lpt_port = 0;             // 0 LPT1, 1 LPT2, 2 the capture file
    std::int16_t pen_order = 0;            // HPGL: one pass per pen
    std::int16_t end_point = 0;            // HPGL: join connected vectors
    std::int16_t dxf_format = 0;           // 0 ASCII, 1 binary
    std::int16_t page_orientation = 0;     // 0 portrait, 1 landscape
    friend bool operator==(const Options&, const Options&) = default;
};
static_assert(sizeof(Options) == 16);

}  // namespace navora
