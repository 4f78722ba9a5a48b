/*
 * Builds the bytes that bring a terminal from the screen recorded in a TerminalText to a new one.
 * It compares the two grids row by row and moves the cursor only where the last write did not
 * already leave it. A colour sequence is sent only when a cell's attribute differs from the last
 * one sent. It then records the new screen, colours and cursor, so the next call compares against
 * them.
 */
#include "screen/text_terminal.h"

#include "screen/snapshot.h"

namespace navora {

namespace {
// PC colour numbers (blue = 1, red = 4) to the terminal's (red = 1, blue = 4).
constexpr int ANSI_OF_PC[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void move_to(std::string& out, int row, int column) {
    out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}
}  // namespace

std::string sgr_of_attribute(std::uint8_t attribute) {
    int fg = attribute & 0x0F;
    int bg = attribute >> 4 & 0x0F;
    // Bit 3 picks the bright range: attribute 0x1E gives foreground 14, code 90 + 3 = 93, and
    // background 1, code 40 + 4 = 44.
    int fg_code = (fg >= 8 ? 90 : 30) + ANSI_OF_PC[fg & 7];
    int bg_code = (bg >= 8 ? 100 : 40) + ANSI_OF_PC[bg & 7];
    return "\x1b[0;" + std::to_string(fg_code) + ";" + std::to_string(bg_code) + "m";
}

std::string terminal_text_update(TerminalText& state, const TextScreen& screen, const TextCursor& cursor) {
    std::string out;
    int attribute = state.valid ? state.attribute : -1;
    int at_row = -1, at_column = -1;  // where the terminal's cursor stands after our writes
    if (!state.valid) out += "\x1b[0m\x1b[2J";
    for (int r = 0; r < TEXT_ROWS; ++r) {
        int c = 0;
        while (c < TEXT_COLUMNS) {
            auto differs = [&](int col) {
                return !state.valid || state.shown.characters[r][col] != screen.characters[r][col] ||
                       state.shown.attributes[r][col] != screen.attributes[r][col];
            };
            if (!differs(c)) {
                ++c;
                continue;
            }
            if (at_row != r || at_column != c) move_to(out, r, c);
            // A run of changed cells; short gaps of unchanged cells are written
            // over rather than jumped, which costs fewer bytes.
            int end = c;
            int last_changed = c;
            // The run ends once five cells past the last changed one are unchanged; with changes
            // at columns 10 and 14, columns 11 to 13 are rewritten rather than jumped.
            while (end < TEXT_COLUMNS && end - last_changed <= 4) {
                if (differs(end)) last_changed = end;
                ++end;
            }
            for (int k = c; k <= last_changed; ++k) {
                std::uint8_t a = screen.attributes[r][k];
                if (a != attribute) {
                    out += sgr_of_attribute(a);
                    attribute = a;
                }
                out += utf8_of(cp437_to_unicode(screen.characters[r][k]));
            }
            at_row = r;
            at_column = last_changed + 1;
            c = last_changed + 1;
        }
    }
    bool moved = cursor.row != state.cursor.row || cursor.column != state.cursor.column;
    // Any write leaves the terminal's cursor after the written cells, so it is placed again.
    if (cursor.visible && (at_row >= 0 || moved || !state.cursor_known || !state.cursor.visible)) move_to(out, cursor.row, cursor.column);
    if (!state.cursor_known || cursor.visible != state.cursor.visible) out += cursor.visible ? "\x1b[?25h" : "\x1b[?25l";
    state.shown = screen;
    state.attribute = attribute;
    state.valid = true;
    state.cursor = cursor;
    state.cursor_known = true;
    return out;
}

}  // namespace navora
