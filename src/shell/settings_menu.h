// The Settings pull-down's actions: the option pick lists, the printer list,
// the colour menu and saving the defaults into the program file.
#pragma once

#include <array>
#include <cstdint>

#include "core/options.h"
#include "core/settings.h"
#include "shell/shell_windows.h"

namespace navora {

// ---- the option pick lists -----------------------------------------------------

enum class SettingsList { PageOrientation, PlotOptimization, LptPort, DisplayType, DxfFormat, ShowNames };

// One option pick list, opened on the choice the options hold; a choice is
// stored in `options` and marks the settings changed.
void choose_setting(ShellWindows& windows, SettingsList list, Options& options);

struct SettingsListForm {
    int top, left, bottom, right;  // the pick list's window
    int choice_count;
    const char* choices[4];
};
const SettingsListForm& settings_list_form(SettingsList list);

// The choice a list opens on, from the options.
int settings_initial_choice(SettingsList list, const Options& options);
// Stores choice k in the options and marks the settings changed.
void store_settings_choice(SettingsList list, int choice, Options& options);

// ---- the printer, colours and saving ---------------------------------------------

// select_printer over the shell's printer pick list.
void pick_printer(ShellWindows& windows);

// The colour menu with its " Current Colors " and " Color Choices " windows.
void adjust_colors(ShellWindows& windows);

// Asks, and saves the defaults with these options into the program file.
void save_defaults(ShellWindows& windows, const Options& options);

// ---- colours --------------------------------------------------------------------

constexpr int COLOR_COUNT = 16;
extern const char* const COLOR_NAMES[COLOR_COUNT];
// Pick-list index to text attribute value, and back.
constexpr std::array<std::uint8_t, COLOR_COUNT> COLOR_VALUES = {0, 12, 14, 10, 11, 9, 13, 15, 8, 4, 6, 2, 3, 1, 5, 7};
constexpr std::array<std::uint8_t, COLOR_COUNT> COLOR_INDEXES = {0, 13, 11, 12, 9, 14, 10, 15, 8, 5, 3, 4, 1, 6, 2, 7};

// The roles of the colour menu, in its order.
enum class ColorRole { Normal, Bold, MenuGraphics, ErrorText, HighlightForeground, HighlightBackground, Unselectable };
constexpr int COLOR_ROLE_COUNT = 7;

struct ColorRoleItem {
    const char* text;
    char letter;
    std::uint16_t help_category;
};
extern const ColorRoleItem COLOR_ROLES[COLOR_ROLE_COUNT];

// The colour (0 to 15) a role has now: the field's low half, or one half of
// the highlight.
int color_role_value(const ProgramSettings& settings, ColorRole role);
// Gives a role the colour `value` (0 to 15); the highlight keeps its other half.
void set_color_role(ProgramSettings& settings, ColorRole role, int value);
// The pick-list index of a colour value.
int color_index(int value);

}  // namespace navora
