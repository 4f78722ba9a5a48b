// The 8 x 8 font of the graphics screen and the PC character set. Both tables
// are generated at build time (tools/make_font.cpp) from a Linux console font.
#pragma once

#include <cstdint>

namespace navora {

// Eight rows per character code, top row first, leftmost dot in the high bit.
extern const std::uint8_t FONT_8X8[256][8];

// The Unicode character of each PC character code.
extern const char32_t CP437_UNICODE[256];

}  // namespace navora
