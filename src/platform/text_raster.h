// The text screen as pixels, for displays that show pixels (the window): 80 x
// 25 cells of 8 x 16 dots, palette numbers of the 16 PC colours.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/presenter.h"
#include "platform/snapshot.h"

namespace navora {

constexpr int TEXT_RASTER_WIDTH = TEXT_COLUMNS * 8;
constexpr int TEXT_RASTER_HEIGHT = TEXT_ROWS * 16;

// Draws the screen into `pixels` (resized to 640 x 400): each character from
// the 8 x 8 font with every dot row doubled, the foreground where a dot is
// set and the background elsewhere (a background of 8 to 15 is the bright
// colour, not blinking); the cursor, when visible, as an underline.
void rasterize_text(const TextScreen& screen, const TextCursor& cursor, std::vector<std::uint8_t>& pixels);

}  // namespace navora
