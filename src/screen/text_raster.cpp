/*
 * Turns the 80 x 25 cell grid into a 640 x 400 buffer of palette numbers, one byte per dot, by
 * looking up each cell's glyph rows and splitting its attribute into a foreground nibble and a
 * background nibble.
 */
#include "screen/text_raster.h"

#include "screen/font8x8.h"

namespace navora {

std::uint8_t text_font_row(std::uint8_t code, int row) {
#if NAVORA_HAVE_FONT_8X16
    return FONT_8X16[code][row & 15];
#else
    // Dot row 9 reads 8 x 8 row 4, so each of the eight rows fills two dot rows.
    return FONT_8X8[code][(row & 15) / 2];
#endif
}

void rasterize_text(const TextScreen& screen, const TextCursor& cursor, std::vector<std::uint8_t>& pixels) {
    pixels.resize(static_cast<std::size_t>(TEXT_RASTER_WIDTH) * TEXT_RASTER_HEIGHT);
    for (int r = 0; r < TEXT_ROWS; ++r) {
        for (int c = 0; c < TEXT_COLUMNS; ++c) {
            std::uint8_t code = screen.characters[r][c];
            auto fg = static_cast<std::uint8_t>(screen.attributes[r][c] & 0x0F);
            auto bg = static_cast<std::uint8_t>(screen.attributes[r][c] >> 4);
            bool underline = cursor.visible && cursor.row == r && cursor.column == c;
            for (int y = 0; y < 16; ++y) {
                std::uint8_t bits = text_font_row(code, y);
                // Dot rows 13 and 14 of the cursor cell are filled solid in the foreground colour.
                if (underline && y >= 13 && y <= 14) bits = 0xFF;
                std::uint8_t* out = pixels.data() + static_cast<std::size_t>(r * 16 + y) * TEXT_RASTER_WIDTH + c * 8;
                for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
            }
        }
    }
}

}  // namespace navora
