// Snapshots (NAVORA_SNAPSHOT, headless): each wait of the program writes the
// screen it shows as the next file of one numbered sequence: 0001.png for the
// graphics screen (indexed, the adapter's size and palette), 0001.txt and
// 0001.attr for the text screen.
#pragma once

#include <cstdint>
#include <string>

namespace navora {

constexpr int TEXT_ROWS = 25;
constexpr int TEXT_COLUMNS = 80;

// The 80 x 25 text screen: a character (PC character set) and an attribute
// per cell. The text-window platform keeps it; snapshots read it.
struct TextScreen {
    std::uint8_t characters[TEXT_ROWS][TEXT_COLUMNS] = {};
    std::uint8_t attributes[TEXT_ROWS][TEXT_COLUMNS] = {};
};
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
