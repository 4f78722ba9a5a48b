#include "shell/settings_menu.h"

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/command_state.h"
#include "textkit/text_menus.h"
#include "textkit/text_windows.h"
#include "print/printer_file.h"
#include "shell/save_settings.h"
#include "shell/shell_windows.h"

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

// ---- the windowed actions -----------------------------------------------------------

namespace {

void run_settings_list(SettingsList list) {
    const SettingsListForm& form = settings_list_form(list);
    std::vector<std::string> choices(form.choices, form.choices + form.choice_count);
    int choice = shell_pick_list(form.top, form.left, form.bottom, form.right, choices, settings_initial_choice(list));
    if (choice >= 0) store_settings_choice(list, choice);
}

}  // namespace

void pick_page_orientation() { run_settings_list(SettingsList::PageOrientation); }
void pick_plot_optimization() { run_settings_list(SettingsList::PlotOptimization); }
void pick_lpt_port() { run_settings_list(SettingsList::LptPort); }
void pick_display_type() { run_settings_list(SettingsList::DisplayType); }
void pick_dxf_format() { run_settings_list(SettingsList::DxfFormat); }
void pick_show_names() { run_settings_list(SettingsList::ShowNames); }

// ---- the printer pick list ------------------------------------------------------------

namespace {

void title_printer_list() {
    std::uint8_t bold = shell_colours().bold;
    window_title(" Available Printers ", bold);
    window_caption(" ESC Aborts ", 8, bold);
}

int printer_list_window(const std::vector<std::string>& names, int preselected) {
    PickList look = shell_pick_look(4, 20, 24, 48);
    // No record named like the printer in use: the bar starts on the first.
    look.initial = preselected >= 0 ? preselected : 0;
    look.on_open = title_printer_list;
    int choice = pick_from_list(look, names);
    return choice == PICK_CANCELLED ? -1 : choice;
}

}  // namespace

void pick_printer() {
    if (choose_printer(printer_file_path(), printer_list_window, program_settings.printer, shell_interaction())) {
        changes_made = true;
    }
}

// ---- the colour menu ------------------------------------------------------------------

namespace {

constexpr std::uint8_t HORIZONTAL_LINE = 196;
constexpr int ROLE_NAME_END = 24;  // the Current Colors names end in this column

WindowHandle current_colors_window = NO_WINDOW;

// " Current Colors ": each role's colour by name, written in that colour.
void draw_current_colors() {
    ShellColours colours = shell_colours();
    if (current_colors_window == NO_WINDOW || !window_activate(current_colors_window)) {
        current_colors_window = open_window(3, 0, 21, 26, FrameStyle::Single, colours.menu_graphics, colours.normal);
        if (current_colors_window == NO_WINDOW) return;
        window_title(" Current Colors ", colours.bold);
    }
    window_clear();
    for (int role = 0; role < COLOR_ROLE_COUNT; ++role) {
        int value = color_role_value(program_settings, static_cast<ColorRole>(role));
        std::string name = COLOR_NAMES[color_index(value)];
        window_write_at(role, ROLE_NAME_END + 1 - static_cast<int>(name.size()), name, static_cast<std::uint8_t>(value));
    }
}

void choose_color(ColorRole role) {
    std::vector<std::string> names(COLOR_NAMES, COLOR_NAMES + COLOR_COUNT);
    int choice = shell_pick_list(3, 0, 20, 26, names, color_index(color_role_value(program_settings, role)));
    if (choice < 0) return;
    changes_made = true;
    set_color_role(program_settings, role, COLOR_VALUES[static_cast<std::size_t>(choice)]);
    draw_current_colors();
}

template <int Role>
void choose_color_for() {
    choose_color(static_cast<ColorRole>(Role));
}

constexpr MenuRoutine CHOOSE_COLOR[COLOR_ROLE_COUNT] = {
    choose_color_for<0>, choose_color_for<1>, choose_color_for<2>, choose_color_for<3>,
    choose_color_for<4>, choose_color_for<5>, choose_color_for<6>,
};

void title_color_menu() {
    std::uint8_t bold = shell_colours().bold;
    window_title(" Color Menu ", bold);
    window_caption(" ESC to Params ", 4, bold);
}

// The colour menu with the colours as they are now.
MenuTree build_color_menu() {
    MenuTree tree;
    Menu menu = shell_menu_look(3, 27, 21, 50);
    menu.direction = MenuDirection::Vertical;
    menu.bar_width = 26;
    menu.text_offset = 1;
    menu.on_open = title_color_menu;
    int index = add_menu(tree, menu);
    for (int role = 0; role < COLOR_ROLE_COUNT; ++role) {
        const ColorRoleItem& item = COLOR_ROLES[role];
        // The error colour is drawn nowhere in the menus: they need no rebuilding.
        bool stays = static_cast<ColorRole>(role) == ColorRole::ErrorText;
        add_item(tree, index, {.row = role, .column = 1, .text = item.text, .letter = item.letter, .id = role + 1,
                               .flags = stays ? ITEM_STAY_OPEN : std::uint8_t{0}, .action = CHOOSE_COLOR[role],
                               .help = static_cast<std::uint16_t>(item.help_category)});
    }
    return tree;
}

}  // namespace

void adjust_colors() {
    ShellColours colours = shell_colours();
    WindowHandle choices = open_window(3, 51, 21, 79, FrameStyle::Single, colours.menu_graphics, colours.normal);
    if (choices == NO_WINDOW) return;
    window_title(" Color Choices ", colours.bold);
    const std::string sample(5, static_cast<char>(HORIZONTAL_LINE));
    for (int i = 0; i < COLOR_COUNT; ++i) {
        window_write_at(i, 1, COLOR_NAMES[i], colours.normal);
        window_write_at(i, 16, sample, COLOR_VALUES[static_cast<std::size_t>(i)]);  // on black
    }
    current_colors_window = NO_WINDOW;
    for (;;) {
        MenuTree menu = build_color_menu();
        draw_current_colors();
        if (run_menu(menu, 0) == MENU_ESCAPED) break;
    }
    if (current_colors_window != NO_WINDOW && window_activate(current_colors_window)) window_close();
    current_colors_window = NO_WINDOW;
    if (window_activate(choices)) window_close();
}

// ---- saving -------------------------------------------------------------------------

void save_defaults() {
    ShellColours colours = shell_colours();
    if (open_window(8, 8, 10, 72, FrameStyle::Single, colours.menu_graphics, colours.normal) == NO_WINDOW) return;
    window_title(" Changes Made ", colours.bold);
    // Always dark cyan on black, whatever the colour roles are.
    const std::string question = "Save changes as defaults [Y/N]?";
    constexpr std::uint8_t QUESTION_COLOUR = 3;
    window_write_centred(0, question, QUESTION_COLOUR);
    int after = (window_inside_columns() - static_cast<int>(question.size())) / 2 + static_cast<int>(question.size());
    window_goto(0, after + 1);
    window_set_text_colour(QUESTION_COLOUR);
    bool yes = ask_yes_no_window();
    window_close();
    if (!yes) return;
    show_status("Wait a sec... Updating EXE File...");
    if (!save_program_settings()) error_box("Ooops... Couldn't change EXE file.");
    show_status("");
}

}  // namespace navora
