#include "core/settings.h"

#include <bit>
#include <cstring>

#include "core/byte_order.h"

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

std::array<std::uint8_t, SETTINGS_BLOCK_SIZE> encode_settings(const ProgramSettings& settings) {
    std::array<std::uint8_t, SETTINGS_BLOCK_SIZE> bytes{};
    std::memcpy(bytes.data(), settings.marker, 8);
    write_le32(bytes.data() + 8, settings.marker_position);
    const Options& o = settings.options;
    const std::int16_t words[14] = {
        o.display_type, o.print_after_display, o.show_names, o.lpt_port,
        o.pen_order,    o.end_point,           o.dxf_format, o.page_orientation,
        settings.normal_color, settings.bold_color,          settings.menu_graphics_color,
        settings.highlight_color, settings.error_color,      settings.unselectable_color,
    };
    for (int i = 0; i < 14; ++i) write_le16(bytes.data() + 12 + 2 * i, static_cast<std::uint16_t>(words[i]));
    auto printer = encode_printer_definition(settings.printer);
    std::memcpy(bytes.data() + 40, printer.data(), printer.size());
    return bytes;
}

}  // namespace navora
