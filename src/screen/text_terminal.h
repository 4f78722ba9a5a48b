// The text screen on a terminal: the escape sequences that bring the terminal
// from what it shows to a new screen, writing only the cells that changed.
// Kept apart from the terminal presenter so that tests can count the bytes.
#pragma once

#include <string>

#include "screen/presenter.h"
#include "screen/text_screen.h"

namespace navora {

struct TerminalText {
    TextScreen shown;      // what the terminal shows now
    bool valid = false;    // false: nothing known, everything is written
    TextCursor cursor;     // the cursor as last shown
    bool cursor_known = false;
    int attribute = -1;    // the terminal's colours after the last write, -1 unknown
};

// The bytes to write: PC characters as UTF-8 (box drawing and all), the 16 PC
// colours as SGR codes, bright backgrounds as the bright colours (no blink).
// Updates `state` to the new screen.
std::string terminal_text_update(TerminalText& state, const TextScreen& screen, const TextCursor& cursor);

// The SGR sequence of a PC attribute.
std::string sgr_of_attribute(std::uint8_t attribute);

}  // namespace navora
