// The saved defaults: one 484-byte block of initialised data inside the program
// file, found there by its marker, holding the eight option values, the six
// colours and the printer record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/options.h"
#include "core/printer_definition.h"

namespace navora {

constexpr std::size_t SETTINGS_BLOCK_SIZE = 484;

struct ProgramSettings {
    char marker[8];
    std::uint32_t marker_position;  // file position of the marker; 0 until a save has found it
    Options options;
    std::int16_t normal_color;
    std::int16_t bold_color;
    std::int16_t menu_graphics_color;
    std::int16_t highlight_color;
    std::int16_t error_color;
    std::int16_t unselectable_color;
    PrinterDefinition printer;
};
static_assert(sizeof(ProgramSettings) == SETTINGS_BLOCK_SIZE);
static_assert(offsetof(ProgramSettings, marker_position) == 8);
static_assert(offsetof(ProgramSettings, options) == 12);
static_assert(offsetof(ProgramSettings, normal_color) == 28);
static_assert(offsetof(ProgramSettings, unselectable_color) == 38);
static_assert(offsetof(ProgramSettings, printer) == 40);

// The block as the program file holds it. It is initialised data, so the bytes
// in the file are the defaults at start; the marker text stands only here.
extern ProgramSettings program_settings;

// Set by an accepted settings choice, cleared by a save; never saved itself.
extern bool changes_made;

// The block's 484 bytes in file order (little-endian fields).
std::array<std::uint8_t, SETTINGS_BLOCK_SIZE> encode_settings(const ProgramSettings& settings);

}  // namespace navora
