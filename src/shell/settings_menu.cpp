/*
 * Runs the Settings pull-down's actions on the shared Options and program_settings. The six option
 * pick lists all come from one table indexed by SettingsList. settings_initial_choice turns the
 * stored flags into the row a list opens on, and store_settings_choice turns a picked row back
 * into flags and sets changes_made. The colour menu reads and writes role colours through
 * color_role_value and set_color_role, converts between attribute values and list rows with
 * COLOR_VALUES and COLOR_INDEXES, and rebuilds itself until ESC. save_defaults asks before writing
 * the options into the program file.
 */
#include "shell/settings_menu.h"

#include <string>
#include <vector>

#include "print/printer_file.h"
#include "shell/help_categories.h"
#include "shell/save_settings.h"
#include "textkit/text_menus.h"

namespace navora {

// ---- the option pick lists -----------------------------------------------------

namespace {

// Rows are read by static_cast<int>(SettingsList), so their order must follow the enum: page
// orientation, plot optimization, LPT port, display type, DXF format, show names. Each row gives
// the window corners, the number of choices in use, then the choice texts.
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

int settings_initial_choice(SettingsList list, const Options& options) {
    const Options& o = options;
    switch (list) {
        case SettingsList::PageOrientation: return within(o.page_orientation, 2);
        // The two flags pack into one row, with pen_order adding 2 and end_point adding 1. Pen
        // order on and end point off opens on row 2, "Pen Order"; both on opens on row 3, "Both".
        case SettingsList::PlotOptimization: return 2 * (o.pen_order != 0) + (o.end_point != 0);
        // Ports 0 and 1 open on LPT1: and LPT2:. Any other value, including a negative one, opens
        // on "File".
        case SettingsList::LptPort: return o.lpt_port == 0 ? 0 : o.lpt_port == 1 ? 1 : 2;
        case SettingsList::DisplayType: return within(o.display_type, 3);
        case SettingsList::DxfFormat: return within(o.dxf_format, 2);
        case SettingsList::ShowNames: return within(o.show_names, 2);
    }
    // Only reached with a SettingsList value outside the named ones.
    return 0;
}

void store_settings_choice(SettingsList list, int choice, Options& options) {
    Options& o = options;
    // For the single-value lists the picked row itself becomes the option's value, so row order is
    // the encoding: LPT row 2, "File", stores 2.
    auto k = static_cast<std::int16_t>(choice);
    switch (list) {
        case SettingsList::PageOrientation: o.page_orientation = k; break;
        case SettingsList::PlotOptimization:
            // This reverses the packing in settings_initial_choice: row 3 sets both flags and row
            // 0 clears both.
            o.end_point = choice == 1 || choice == 3;
            o.pen_order = choice == 2 || choice == 3;
            break;
        case SettingsList::LptPort: o.lpt_port = k; break;
        case SettingsList::DisplayType: o.display_type = k; break;
        case SettingsList::DxfFormat: o.dxf_format = k; break;
        case SettingsList::ShowNames: o.show_names = k; break;
    }
    // Set even when the same row is picked again. refresh_menu_states reads this flag to enable
    // Save Settings.
    changes_made = true;
}

void choose_setting(ShellWindows& windows, SettingsList list, Options& options) {
    const SettingsListForm& form = settings_list_form(list);
    // Only the first choice_count texts are copied; unused slots of the four-slot array are never
    // read.
    std::vector<std::string> choices(form.choices, form.choices + form.choice_count);
    int initial = settings_initial_choice(list, options);
    int choice = windows.pick_list(form.top, form.left, form.bottom, form.right, choices, initial);
    // A negative result from pick_list means the list was cancelled, and the options stay as they
    // were.
    if (choice >= 0) store_settings_choice(list, choice, options);
}

// ---- colours --------------------------------------------------------------------

const char* const COLOR_NAMES[COLOR_COUNT] = {
    "Black",     "Red",      "Yellow",     "Green",     "Cyan",      "Blue",         "Magenta",    "White",
    "Dark Gray", "Dark Red", "Dark Brown", "Dark Green", "Dark Cyan", "Dark Blue", "Dark Magenta", "Light Gray",
};

// Kept in ColorRole order, because the colour menu casts each row index straight to a ColorRole.
const ColorRoleItem COLOR_ROLES[COLOR_ROLE_COUNT] = {
    {"Normal Text Color", 'N', help::NORMAL_TEXT_COLOR},
    {"Bold Text Color", 'B', help::BOLD_TEXT_COLOR},
    {"Menu Graphics Color", 'G', help::MENU_GRAPHICS_COLOR},
    {"Error Text Color", 'E', help::ERROR_TEXT_COLOR},
    {"Highlight Foreground", 'F', help::HIGHLIGHT_FOREGROUND},
    {"Highlight Background", 'H', help::HIGHLIGHT_BACKGROUND},
    {"Unselectable Color", 'U', help::UNSELECTABLE_COLOR},
};

namespace {

// The field of a role that has one of its own (not the highlight halves).
std::int16_t ProgramSettings::*single_role_field(ColorRole role) {
    // Normal and both highlight roles fall to the default. The callers handle the highlight halves
    // before calling this, so only Normal actually reaches it.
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
    // highlight_color keeps the foreground in its low four bits and the background in the next
    // four. For example, 0x1E gives foreground 14 and background 1.
    if (role == ColorRole::HighlightForeground) return settings.highlight_color & 0x0F;
    if (role == ColorRole::HighlightBackground) return (settings.highlight_color >> 4) & 0x0F;
    return settings.*single_role_field(role) & 0x0F;
}

void set_color_role(ProgramSettings& settings, ColorRole role, int value) {
    // The mask keeps every stored colour in 0..15, whatever value is passed.
    value &= 0x0F;
    if (role == ColorRole::HighlightForeground) {
        // Keeps the background half: 0x1E given foreground 12 becomes 0x10 + 12 = 0x1C.
        settings.highlight_color = static_cast<std::int16_t>((settings.highlight_color & 0xF0) + value);
    } else if (role == ColorRole::HighlightBackground) {
        // Keeps the foreground half: 0x1E given background 4 becomes 0x0E + 64 = 0x4E.
        settings.highlight_color = static_cast<std::int16_t>((settings.highlight_color & 0x0F) + 16 * value);
    } else {
        settings.*single_role_field(role) = static_cast<std::int16_t>(value);
    }
}

// COLOR_INDEXES is the inverse of COLOR_VALUES: value 12 gives index 1, "Red", and COLOR_VALUES[1]
// is 12 again. The mask keeps any input inside the table.
int color_index(int value) { return COLOR_INDEXES[static_cast<std::size_t>(value & 0x0F)]; }

// ---- the printer pick list ------------------------------------------------------------

void pick_printer(ShellWindows& windows) {
    TextKit& kit = windows.kit();
    // Passed to choose_printer, which supplies the names and the position of the printer in use
    // and gets back the picked position, or -1 on cancel.
    auto pick = [&kit](const std::vector<std::string>& names, int preselected) {
        std::uint8_t bold = shell_colours().bold;
        // No record named like the printer in use: the bar starts on the first.
        PickList list{.top = 4, .left = 20, .bottom = 24, .right = 48, .look = shell_look(),
                      .initial = preselected >= 0 ? preselected : 0, .on_open = [&kit, bold] {
                          kit.window_title(" Available Printers ", bold);
                          kit.window_caption(" ESC Aborts ", 8, bold);
                      }};
        int choice = pick_from_list(kit, list, names);
        return choice == PICK_CANCELLED ? -1 : choice;
    };
    // changes_made is set only when choose_printer reports a change, so a cancelled list leaves
    // Save Settings as it was.
    if (choose_printer(printer_file_path(), pick, program_settings.printer, windows)) changes_made = true;
}

// ---- the colour menu ------------------------------------------------------------------

namespace {

constexpr std::uint8_t HORIZONTAL_LINE = 196;
constexpr int ROLE_NAME_END = 24;  // the Current Colors names end in this column

// " Current Colors ": each role's colour by name, written in that colour.
void draw_current_colors(TextKit& kit, WindowHandle& window) {
    ShellColours colours = shell_colours();
    // A window that was never opened, or can no longer be activated, is reopened. The handle is
    // passed by reference so the caller keeps the new one.
    if (window == NO_WINDOW || !kit.window_activate(window)) {
        window = kit.open_window(3, 0, 21, 26, shell_look());
        if (window == NO_WINDOW) return;
        kit.window_title(" Current Colors ", colours.bold);
    }
    kit.window_clear();
    for (int role = 0; role < COLOR_ROLE_COUNT; ++role) {
        int value = color_role_value(program_settings, static_cast<ColorRole>(role));
        std::string name = COLOR_NAMES[color_index(value)];
        // Right-aligns each name to end at ROLE_NAME_END. "Red" has 3 letters, so it starts at
        // column 22 and fills columns 22 to 24.
        int column = ROLE_NAME_END + 1 - static_cast<int>(name.size());
        // The value is 0..15, so each name is drawn in its own colour as foreground on black.
        kit.window_write_at(role, column, name, static_cast<std::uint8_t>(value));
    }
}

void choose_color(ShellWindows& windows, ColorRole role, WindowHandle& current_colors) {
    std::vector<std::string> names(COLOR_NAMES, COLOR_NAMES + COLOR_COUNT);
    // The list opens on the role's current colour, converted from attribute value to list row.
    int choice = windows.pick_list(3, 0, 20, 26, names, color_index(color_role_value(program_settings, role)));
    if (choice < 0) return;
    changes_made = true;
    set_color_role(program_settings, role, COLOR_VALUES[static_cast<std::size_t>(choice)]);
    draw_current_colors(windows.kit(), current_colors);
}

// The colour menu with the colours as they are now.
MenuTree build_color_menu(ShellWindows& windows, WindowHandle& current_colors) {
    TextKit& kit = windows.kit();
    MenuTree tree;
    Menu menu{.top = 3, .left = 27, .bottom = 21, .right = 50, .look = shell_look(),
              .direction = MenuDirection::Vertical, .bar_width = 26, .text_offset = 1};
    menu.on_open = [&kit] {
        std::uint8_t bold = shell_colours().bold;
        kit.window_title(" Color Menu ", bold);
        kit.window_caption(" ESC to Params ", 4, bold);
    };
    int index = add_menu(tree, menu);
    for (int role = 0; role < COLOR_ROLE_COUNT; ++role) {
        const ColorRoleItem& item = COLOR_ROLES[role];
        auto color_role = static_cast<ColorRole>(role);
        // The error colour is drawn nowhere in the menus: they need no rebuilding.
        bool stays = color_role == ColorRole::ErrorText;
        add_item(tree, index, {.row = role, .column = 1, .text = item.text, .letter = item.letter, .id = role + 1,
                               .flags = stays ? ITEM_STAY_OPEN : std::uint8_t{0},
                               .action = [&windows, color_role, &current_colors] {
                                   choose_color(windows, color_role, current_colors);
                               },
                               .help = item.help_category});
    }
    return tree;
}

}  // namespace

void adjust_colors(ShellWindows& windows) {
    TextKit& kit = windows.kit();
    ShellColours colours = shell_colours();
    WindowHandle choices = kit.open_window(3, 51, 21, 79, shell_look());
    if (choices == NO_WINDOW) return;
    kit.window_title(" Color Choices ", colours.bold);
    // Five horizontal-line characters serve as each colour's sample.
    const std::string sample(5, static_cast<char>(HORIZONTAL_LINE));
    for (int i = 0; i < COLOR_COUNT; ++i) {
        kit.window_write_at(i, 1, COLOR_NAMES[i], colours.normal);
        kit.window_write_at(i, 16, sample, COLOR_VALUES[static_cast<std::size_t>(i)]);  // on black
    }
    WindowHandle current_colors = NO_WINDOW;
    // Each round rebuilds the menu and redraws Current Colors so they reflect the last change;
    // only an ESC from run_menu ends the loop.
    for (;;) {
        MenuTree menu = build_color_menu(windows, current_colors);
        draw_current_colors(kit, current_colors);
        if (run_menu(kit, menu, 0) == MENU_ESCAPED) break;
    }
    // Each window is closed only if it can still be activated, since window_close acts on the
    // window just activated.
    if (current_colors != NO_WINDOW && kit.window_activate(current_colors)) kit.window_close();
    if (kit.window_activate(choices)) kit.window_close();
}

// ---- saving -------------------------------------------------------------------------

void save_defaults(ShellWindows& windows, const Options& options) {
    TextKit& kit = windows.kit();
    // If the question window can't be opened, nothing is asked and nothing is saved.
    if (kit.open_window(8, 8, 10, 72, shell_look()) == NO_WINDOW) return;
    kit.window_title(" Changes Made ", shell_colours().bold);
    // Always dark cyan on black, whatever the colour roles are.
    const std::string question = "Save changes as defaults [Y/N]?";
    constexpr std::uint8_t QUESTION_COLOUR = 3;
    kit.window_write_centred(0, question, QUESTION_COLOUR);
    int length = static_cast<int>(question.size());
    // after is the first column past the centred question. With 63 inside columns and the
    // 31-character question, (63 - 31) / 2 + 31 = 47, so the cursor waits at column 48.
    int after = (kit.window_inside_columns() - length) / 2 + length;
    kit.window_goto(0, after + 1);
    kit.window_set_text_colour(QUESTION_COLOUR);
    bool yes = kit.ask_yes_no();
    // The question window closes whatever the answer; a No ends here with nothing written.
    kit.window_close();
    if (!yes) return;
    windows.status("Wait a sec... Updating EXE File...");
    if (!save_program_settings(options)) kit.error_box("Ooops... Couldn't change EXE file.");
    // Clears the status line once the write has finished, whether or not it worked.
    windows.status("");
}

}  // namespace navora
