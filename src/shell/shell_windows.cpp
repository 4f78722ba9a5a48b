#include "shell/shell_windows.h"

#include <memory>
#include <string_view>

#include "core/errors.h"
#include "core/files.h"
#include "core/settings.h"
#include "screen/graphics.h"
#include "textkit/text_menus.h"
#include "textkit/text_windows.h"

namespace navora {

ShellColours shell_colours() {
    auto c = [](std::int16_t value) { return static_cast<std::uint8_t>(value); };
    return {c(program_settings.normal_color), c(program_settings.bold_color), c(program_settings.menu_graphics_color),
            c(program_settings.highlight_color), c(program_settings.unselectable_color)};
}

namespace {

WindowHandle open_shell_window(int top, int left, int bottom, int right) {
    ShellColours colours = shell_colours();
    return open_window(top, left, bottom, right, FrameStyle::Single, colours.menu_graphics, colours.normal);
}

void set_title(std::string_view title) { window_title(title, shell_colours().bold); }

}  // namespace

bool read_line_window(const std::string& prompt, int limit, std::string& text) {
    if (open_shell_window(12, 5, 14, 75) == NO_WINDOW) return false;
    window_write(prompt);
    // The cursor shows where the typing goes, whatever it did before.
    bool cursor_was_visible = text_cursor_visible();
    text_cursor_restore();
    text.clear();
    bool accepted = input_line(text, limit);
    if (!cursor_was_visible) text_cursor_hide();
    window_close();
    return accepted;
}

PickList shell_pick_look(int top, int left, int bottom, int right) {
    ShellColours colours = shell_colours();
    PickList look;
    look.top = top;
    look.left = left;
    look.bottom = bottom;
    look.right = right;
    look.frame_colour = colours.menu_graphics;
    look.text_colour = colours.normal;
    look.bar_colour = colours.highlight;
    look.mark_colour = colours.bold;
    return look;
}

Menu shell_menu_look(int top, int left, int bottom, int right) {
    ShellColours colours = shell_colours();
    Menu menu;
    menu.top = top;
    menu.left = left;
    menu.bottom = bottom;
    menu.right = right;
    menu.frame = FrameStyle::Single;
    menu.frame_colour = colours.menu_graphics;
    menu.window_colour = colours.normal;
    menu.text_colour = colours.normal;
    menu.letter_colour = colours.bold;
    menu.disabled_colour = colours.unselectable;
    menu.bar_colour = colours.highlight;
    return menu;
}

namespace {
std::string pick_list_title;
void set_pick_list_title() { set_title(pick_list_title); }
}  // namespace

int shell_pick_list(int top, int left, int bottom, int right, const std::vector<std::string>& texts, int initial,
                    const std::string& title) {
    PickList look = shell_pick_look(top, left, bottom, right);
    look.initial = initial;
    if (!title.empty()) {
        pick_list_title = title;
        look.on_open = set_pick_list_title;
    }
    int choice = pick_from_list(look, texts);
    return choice == PICK_CANCELLED ? -1 : choice;
}

void message_box(const std::string& text) { error_box(text); }

namespace {
std::unique_ptr<SavedTextScreen> saved_screen;
}  // namespace

bool leave_text_screen() {
    saved_screen = save_text_screen();
    if (!saved_screen) return false;
    suspend_global_keys();
    return true;
}

void return_to_text_screen() {
    restore_global_keys();
    if (saved_screen) restore_text_screen(*saved_screen);
    saved_screen.reset();
}

// ---- the windowed error line, status line and overwrite question ---------------------

namespace {

// An error while the graphics screen is open must be seen: the text screen,
// where the box is drawn, comes back first.
void error_in_box(const std::string& line) {
    if (graphics_is_open()) close_graph();
    error_box(line);
}

WindowHandle status_window = NO_WINDOW;

void status_in_window(std::string_view text) {
    if (text.empty()) {
        if (status_window != NO_WINDOW && window_activate(status_window)) window_close();
        status_window = NO_WINDOW;
        return;
    }
    if (status_window == NO_WINDOW || !window_activate(status_window)) {
        status_window = open_shell_window(18, 8, 20, 72);
        if (status_window == NO_WINDOW) return;
        set_title(" Status ");
    }
    window_goto(0, 0);
    window_clear_to_end_of_row();
    // One line: a long path is cut at the frame rather than scrolling the line away.
    window_write_at(0, 0, text, shell_colours().normal);
    text_show_now();
}

constexpr std::uint16_t OVERWRITE_HELP = 44;
constexpr int ANSWER_NO = 1, ANSWER_YES = 2;

bool overwrite_in_window(const std::string& path) {
    set_help_category(OVERWRITE_HELP);
    if (open_shell_window(10, 8, 15, 72) == NO_WINDOW) return false;
    set_title(" File Already Exists! ");
    window_goto(1, 1);
    window_write("OK to overwrite file: " + shorten_path(path, 37) + "? ");

    MenuTree answers;
    Menu menu = shell_menu_look(11, 67, 14, 71);
    int index = add_menu(answers, menu);
    add_item(answers, index, {.row = 0, .column = 0, .text = "No", .letter = 'N', .id = ANSWER_NO,
                              .help = OVERWRITE_HELP});
    add_item(answers, index, {.row = 1, .column = 0, .text = "Yes", .letter = 'Y', .id = ANSWER_YES,
                              .help = OVERWRITE_HELP});
    bool yes = run_menu(answers, index) == ANSWER_YES;  // Escape is No
    window_close();
    return yes;
}

}  // namespace

void ShellInteraction::status(std::string_view text) { status_in_window(text); }

bool ShellInteraction::confirm_overwrite(const std::string& path) { return overwrite_in_window(path); }

void ShellInteraction::report(const Failure& failure) { error_in_box(error_line(failure)); }

ShellInteraction& shell_interaction() {
    static ShellInteraction interaction;
    return interaction;
}

void install_shell_reporting() {
    shell_reporting.error_box = error_in_box;
    shell_reporting.status_window = status_in_window;
    confirm_overwrite_window = overwrite_in_window;
}

}  // namespace navora
