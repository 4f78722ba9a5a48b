// The printer record: how a printer takes graphics and which control strings
// it needs. Records are 444 bytes on file and in the saved defaults.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace navora {

constexpr std::size_t PRINTER_DEFINITION_SIZE = 444;
constexpr int CONTROL_STRING_COUNT = 11;
constexpr std::size_t STRING_AREA_SIZE = 352;
constexpr std::uint8_t CONTROL_STRING_END = 0xFF;

// Laid out byte for byte as on file (little-endian host, checked below).
struct PrinterDefinition {
    char name[25];
    char second_text[25];
    std::uint8_t name_check;
    std::uint8_t reverse_bits;
    std::uint8_t shift_bits;
    std::uint8_t or_mask;
    std::uint8_t add_value;
    std::uint8_t double_byte;
    char raster_mode;
    std::uint8_t bits_per_byte;
    std::uint8_t band_height;
    std::uint8_t head_height;
    std::int16_t h_resolution;
    std::int16_t v_resolution;
    std::int16_t h_units;
    std::int16_t v_units;
    std::uint8_t reserved[2];
    std::uint16_t string_offsets[CONTROL_STRING_COUNT];
    std::uint8_t strings[STRING_AREA_SIZE];
};
static_assert(sizeof(PrinterDefinition) == PRINTER_DEFINITION_SIZE);
static_assert(offsetof(PrinterDefinition, name_check) == 50);
static_assert(offsetof(PrinterDefinition, raster_mode) == 56);
static_assert(offsetof(PrinterDefinition, h_resolution) == 60);
static_assert(offsetof(PrinterDefinition, v_units) == 66);
static_assert(offsetof(PrinterDefinition, string_offsets) == 70);
static_assert(offsetof(PrinterDefinition, strings) == 92);

// The record the program carries when no printer file has been chosen: a
// 9-pin dot-matrix printer taking 8-dot columns at 120 × 72 dots per inch.
constexpr PrinterDefinition builtin_printer_definition() {
    PrinterDefinition record{};
    const char name[] = "Epson FX-85";
    for (std::size_t i = 0; i + 1 < sizeof name; ++i) record.name[i] = name[i];
    for (int i = 0; i < 24; ++i) record.second_text[i] = ' ';
    record.name_check = 0x59;
    record.raster_mode = 'V';
    record.bits_per_byte = 8;
    record.band_height = 8;
    record.head_height = 8;
    record.h_resolution = 120;
    record.v_resolution = 72;
    record.reserved[0] = 0xFF;
    record.reserved[1] = 0x0B;
    // open: reset; close: none; graphics start: 24/216-inch line spacing;
    // graphics end: 1/6 inch; band start: 120-dpi graphics with the column
    // count; band end: CR LF; page end: FF; string 8: reset.
    const std::uint8_t area[] = {0x1B, 0x40, 0xFF, 0xFF, 0x1B, 0x33, 0x18, 0xFF, 0x1B, 0x32, 0xFF,
                                 0x1B, 0x4C, '<',  'C',  'L',  '>',  0xFF, 0x0D, 0x0A, 0xFF, 0x0C,
                                 0xFF, 0xFF, 0x1B, 0x40, 0xFF, 0xFF, 0xFF};
    const std::uint16_t offsets[CONTROL_STRING_COUNT] = {0, 3, 4, 8, 11, 18, 21, 23, 24, 27, 28};
    for (int i = 0; i < CONTROL_STRING_COUNT; ++i) record.string_offsets[i] = offsets[i];
    for (std::size_t i = 0; i < STRING_AREA_SIZE; ++i) record.strings[i] = i < sizeof area ? area[i] : 0xFF;
    return record;
}

// Explicit little-endian conversion between a record and its 444 bytes.
PrinterDefinition decode_printer_definition(const std::uint8_t* bytes);
std::array<std::uint8_t, PRINTER_DEFINITION_SIZE> encode_printer_definition(const PrinterDefinition& record);

}  // namespace navora
