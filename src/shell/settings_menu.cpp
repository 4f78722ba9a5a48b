#include "shell/settings_menu.h"

#include "driver/program.h"

namespace navora {

// ---- the option pick lists -----------------------------------------------------

namespace {

constexpr SettingsListForm SETTINGS_LISTS[] = {
    {5, 25, 8, 48, 2, {"Portrait (Upright)", "Landscape (Sideways)"}},
    {6, 36, 11, 48, 4, {"None", "End Point", "Pen Order", "Both"}},
    {7, 40, 11, 48, 3, {"LPT1:", "LPT2:", "File"}},
    {8, 36, 12, 48, 3, {"Detect", "8514 Low", "8514 High"}},
    {9, 39, 12, 48, 2, {"ASCII", "Binary"}},
    {10, 43, 13, 48, 2, {"No", "Yes"}},
};

// A flag outside its list's range opens the list on its first choice.
int within(int value, int count) { return value >= 0 && value < count ? value : 0; }

}  // namespace

const SettingsListForm& settings_list_form(SettingsList list) { return SETTINGS_LISTS[static_cast<int>(list)]; }

int settings_initial_choice(SettingsList list) {
    switch (list) {
        case SettingsList::PageOrientation: return within(page_orientation, 2);
        case SettingsList::PlotOptimization: return 2 * (pen_order != 0) + (end_point != 0);
        case SettingsList::LptPort: return lpt_port == 0 ? 0 : lpt_port == 1 ? 1 : 2;
        case SettingsList::DisplayType: return within(display_type, 3);
        case SettingsList::DxfFormat: return within(dxf_format, 2);
        case SettingsList::ShowNames: return within(show_names, 2);
    }
    return 0;
}

void store_settings_choice(SettingsList list, int choice) {
    auto k = static_cast<std::int16_t>(choice);
    switch (list) {
        case SettingsList::PageOrientation: page_orientation = k; break;
        case SettingsList::PlotOptimization:
            end_point = choice == 1 || choice == 3;
            pen_order = choice == 2 || choice == 3;
            break;
        case SettingsList::LptPort: lpt_port = k; break;
        case SettingsList::DisplayType: display_type = k; break;
        case SettingsList::DxfFormat: dxf_format = k; break;
        case SettingsList::ShowNames: show_names = k; break;
    }
    changes_made = true;
}

// ---- colours --------------------------------------------------------------------

const char* const COLOR_NAMES[COLOR_COUNT] = {
    "Black",     "Red",      "Yellow",     "Green",     "Cyan",      "Blue",         "Magenta",    "White",
    "Dark Gray", "Dark Red", "Dark Brown", "Dark Green", "Dark Cyan", "Dark Blue", "Dark Magenta", "Light Gray",
};

const ColorRoleItem COLOR_ROLES[COLOR_ROLE_COUNT] = {
    {"Normal Text Color", 'N', 47},    {"Bold Text Color", 'B', 48},      {"Menu Graphics Color", 'G', 49},
    {"Error Text Color", 'E', 52},     {"Highlight Foreground", 'F', 50}, {"Highlight Background", 'H', 51},
    {"Unselectable Color", 'U', 53},
};

namespace {

// The field of a role that has one of its own (not the highlight halves).
std::int16_t ProgramSettings::*single_role_field(ColorRole role) {
    switch (role) {
        case ColorRole::Bold: return &ProgramSettings::bold_color;
        case ColorRole::MenuGraphics: return &ProgramSettings::menu_graphics_color;
        case ColorRole::ErrorText: return &ProgramSettings::error_color;
        case ColorRole::Unselectable: return &ProgramSettings::unselectable_color;
        default: return &ProgramSettings::normal_color;
    }
}

}  // namespace

int color_role_value(const ProgramSettings& settings, ColorRole role) {
    if (role == ColorRole::HighlightForeground) return settings.highlight_color & 0x0F;
    if (role == ColorRole::HighlightBackground) return (settings.highlight_color >> 4) & 0x0F;
    return settings.*single_role_field(role) & 0x0F;
}

void set_color_role(ProgramSettings& settings, ColorRole role, int value) {
    value &= 0x0F;
    if (role == ColorRole::HighlightForeground) {
        settings.highlight_color = static_cast<std::int16_t>((settings.highlight_color & 0xF0) + value);
    } else if (role == ColorRole::HighlightBackground) {
        settings.highlight_color = static_cast<std::int16_t>((settings.highlight_color & 0x0F) + 16 * value);
    } else {
        settings.*single_role_field(role) = static_cast<std::int16_t>(value);
    }
}

int color_index(int value) { return COLOR_INDEXES[static_cast<std::size_t>(value & 0x0F)]; }

// ---- the windowed actions (built on the text-window kit) --------------------------

void pick_page_orientation() {}
void pick_plot_optimization() {}
void pick_lpt_port() {}
void pick_display_type() {}
void pick_dxf_format() {}
void pick_show_names() {}
void pick_printer() {}
void adjust_colors() {}
void save_defaults() {}

}  // namespace navora
