#include "core/settings.h"

#include <bit>
#include <cstring>

#include "core/byte_order.h"
#include "core/command_state.h"

namespace navora {

// The block is laid out in memory exactly as on file.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr ProgramSettings fresh_settings() {
    ProgramSettings settings{};
    const char marker[] = "SelfMod";
    for (std::size_t i = 0; i < sizeof marker; ++i) settings.marker[i] = marker[i];
    settings.normal_color = 3;          // dark cyan
    settings.bold_color = 11;           // cyan
    settings.menu_graphics_color = 1;   // dark blue
    settings.highlight_color = 0x30;    // black on dark cyan
    settings.error_color = 4;           // dark red
    settings.unselectable_color = 1;    // dark blue
    settings.printer = builtin_printer_definition();
    return settings;
}

}  // namespace

// Constant-initialised so the values are stored in the program file itself.
constinit ProgramSettings program_settings = fresh_settings();

bool changes_made = false;

namespace {
// The eight option values in block order, and the working flags they feed.
constexpr std::int16_t ProgramSettings::*block_options[8] = {
    &ProgramSettings::display_type, &ProgramSettings::print_after_display, &ProgramSettings::show_names,
    &ProgramSettings::lpt_port,     &ProgramSettings::pen_order,           &ProgramSettings::end_point,
    &ProgramSettings::dxf_format,   &ProgramSettings::page_orientation,
};
std::int16_t* const working_flags[8] = {
    &display_type, &print_after_display, &show_names, &lpt_port,
    &pen_order,    &end_point,           &dxf_format, &page_orientation,
};
}  // namespace

void load_working_settings() {
    for (int i = 0; i < 8; ++i) *working_flags[i] = program_settings.*block_options[i];
}

void store_working_settings() {
    for (int i = 0; i < 8; ++i) program_settings.*block_options[i] = *working_flags[i];
}

std::array<std::uint8_t, SETTINGS_BLOCK_SIZE> encode_settings(const ProgramSettings& settings) {
    std::array<std::uint8_t, SETTINGS_BLOCK_SIZE> bytes{};
    std::memcpy(bytes.data(), settings.marker, 8);
    write_le32(bytes.data() + 8, settings.marker_position);
    const std::int16_t words[14] = {
        settings.display_type, settings.print_after_display, settings.show_names,   settings.lpt_port,
        settings.pen_order,    settings.end_point,           settings.dxf_format,   settings.page_orientation,
        settings.normal_color, settings.bold_color,          settings.menu_graphics_color,
        settings.highlight_color, settings.error_color,      settings.unselectable_color,
    };
    for (int i = 0; i < 14; ++i) write_le16(bytes.data() + 12 + 2 * i, static_cast<std::uint16_t>(words[i]));
    auto printer = encode_printer_definition(settings.printer);
    std::memcpy(bytes.data() + 40, printer.data(), printer.size());
    return bytes;
}

}  // namespace navora
