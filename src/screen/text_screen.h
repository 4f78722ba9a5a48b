// The 80 x 25 text screen: a character (PC character set) and an attribute
// per cell. The text-window kit keeps one; presenters and snapshots show it.
#pragma once

#include <cstdint>

namespace navora {

constexpr int TEXT_ROWS = 25;
constexpr int TEXT_COLUMNS = 80;

struct TextScreen {
    std::uint8_t characters[TEXT_ROWS][TEXT_COLUMNS] = {};
    std::uint8_t attributes[TEXT_ROWS][TEXT_COLUMNS] = {};
};

}  // namespace navora
