// The text screen as pixels, for displays that show pixels (the window): 80 x
// 25 cells of 8 x 16 dots, palette numbers of the 16 PC colours.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/presenter.h"
#include "screen/text_screen.h"

namespace navora {

constexpr int TEXT_RASTER_WIDTH = TEXT_COLUMNS * 8;
constexpr int TEXT_RASTER_HEIGHT = TEXT_ROWS * 16;

// The 8 x 16 font of the text screen, generated at build time from a Linux
// console font (tools/make_font.cpp): sixteen rows per PC character code.
extern const std::uint8_t FONT_8X16[256][16];

// Row `row` (0 to 15) of a character's cell, leftmost dot in the high bit.
std::uint8_t text_font_row(std::uint8_t code, int row);

// Draws the screen into `pixels` (resized to 640 x 400): each character from
// the 8 x 16 font (or the 8 x 8 font with every dot row doubled, where the
// build has no 8 x 16 font), the foreground where a dot is set and the
// background elsewhere (a background of 8 to 15 is the bright
// colour, not blinking); the cursor, when visible, as an underline.
void rasterize_text(const TextScreen& screen, const TextCursor& cursor, std::vector<std::uint8_t>& pixels);

}  // namespace navora
