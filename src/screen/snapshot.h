// Snapshots (NAVORA_SNAPSHOT, headless): each wait of the program writes the
// screen it shows as the next file of one numbered sequence: 0001.png for the
// graphics screen (indexed, the adapter's size and palette), 0001.txt and
// 0001.attr for the text screen.
#pragma once

#include <cstdint>
#include <string>

#include "screen/text_screen.h"

namespace navora {

// Set by whoever shows a text screen; null when there is none to write.
extern const TextScreen* shown_text_screen;

// The snapshot directory, or empty when snapshots are off (not headless, or
// NAVORA_SNAPSHOT unset).
const std::string& snapshot_directory();

// Writes the screen shown now (graphics when open, else the text screen) as
// the next file of the sequence. Does nothing when snapshots are off.
void take_snapshot();

// Writes the graphics framebuffer as an indexed PNG; false when it cannot.
bool write_screen_png(const std::string& path);

// The Unicode character of a PC character code.
char32_t cp437_to_unicode(std::uint8_t code);
std::string utf8_of(char32_t code_point);

}  // namespace navora
