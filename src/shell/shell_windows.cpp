/*
 * Implements the shell's windows over the text-window kit, with colours read from the program
 * settings at each call so that colour changes apply to the next window opened. Input, pick lists
 * and the overwrite question each open a window, run it and close it before returning. The status
 * window instead stays open across calls, its handle kept in status_window_. leave_text_screen and
 * return_to_text_screen work as a pair: the first keeps a copy of the screen and suspends the
 * global keys, and the second restores both and drops the copy.
 */
#include "shell/shell_windows.h"

#include "core/errors.h"
#include "platform/files.h"
#include "core/settings.h"
#include "screen/graphics.h"
#include "shell/help_categories.h"
#include "textkit/text_menus.h"

namespace navora {

ShellColours shell_colours() {
    // The settings hold 16-bit values; the cast keeps only the low byte, so a value of 256 would
    // become colour 0.
    auto c = [](std::int16_t value) { return static_cast<std::uint8_t>(value); };
    return {c(program_settings.normal_color), c(program_settings.bold_color), c(program_settings.menu_graphics_color),
            c(program_settings.highlight_color), c(program_settings.unselectable_color)};
}

WindowLook shell_look() {
    ShellColours colours = shell_colours();
    return {.frame = FrameStyle::Single,
            .frame_colour = colours.menu_graphics,
            .text_colour = colours.normal,
            .bold_colour = colours.bold,
            .disabled_colour = colours.unselectable,
            .bar_colour = colours.highlight};
}

bool ShellWindows::read_line(const std::string& prompt, int limit, std::string& text) {
    if (kit_.open_window(12, 5, 14, 75, shell_look()) == NO_WINDOW) return false;
    kit_.window_write(prompt);
    // The cursor shows where the typing goes, whatever it did before.
    bool cursor_was_visible = kit_.cursor_visible();
    kit_.cursor_restore();
    text.clear();
    bool accepted = kit_.input_line(text, limit);
    // The cursor is hidden again only if it was hidden before, so the caller's cursor state is
    // left as it found it.
    if (!cursor_was_visible) kit_.cursor_hide();
    kit_.window_close();
    return accepted;
}

int ShellWindows::pick_list(int top, int left, int bottom, int right, const std::vector<std::string>& texts,
                            int initial, const std::string& title) {
    PickList list{.top = top, .left = left, .bottom = bottom, .right = right, .look = shell_look(), .initial = initial};
    if (!title.empty()) list.on_open = [this, &title] { kit_.window_title(title, shell_colours().bold); };
    int choice = pick_from_list(kit_, list, texts);
    // The kit's cancel value becomes -1, so callers never see PICK_CANCELLED.
    return choice == PICK_CANCELLED ? -1 : choice;
}

void ShellWindows::message_box(const std::string& text) { kit_.error_box(text); }

bool ShellWindows::leave_text_screen() {
    saved_screen_ = kit_.save_screen();
    if (!saved_screen_) return false;
    kit_.suspend_global_keys();
    return true;
}

void ShellWindows::return_to_text_screen() {
    kit_.restore_global_keys();
    if (saved_screen_) kit_.restore_screen(*saved_screen_);
    // Dropping the copy stops a second call from restoring a screen that is out of date.
    saved_screen_.reset();
}

// ---- the windowed status line, overwrite question and error line ---------------------

void ShellWindows::status(std::string_view text) {
    if (text.empty()) {
        // Activating first makes the close fall on the status window; a handle that no longer
        // activates is just forgotten.
        if (status_window_ != NO_WINDOW && kit_.window_activate(status_window_)) kit_.window_close();
        status_window_ = NO_WINDOW;
        return;
    }
    if (status_window_ == NO_WINDOW || !kit_.window_activate(status_window_)) {
        status_window_ = kit_.open_window(18, 8, 20, 72, shell_look());
        // On failure the handle stays NO_WINDOW, so the next status call tries to open the window
        // again.
        if (status_window_ == NO_WINDOW) return;
        kit_.window_title(" Status ", shell_colours().bold);
    }
    kit_.window_goto(0, 0);
    kit_.window_clear_to_end_of_row();
    // One line: a long path is cut at the frame rather than scrolling the line away.
    kit_.window_write_at(0, 0, text, shell_colours().normal);
    // Flushed at once so the line shows while the operation is still running.
    kit_.show_now();
}

bool ShellWindows::confirm_overwrite(const std::string& path) {
    // The category is set before the window opens and is not reset afterwards.
    kit_.set_help_category(help::OVERWRITE);
    if (kit_.open_window(10, 8, 15, 72, shell_look()) == NO_WINDOW) return false;
    kit_.window_title(" File Already Exists! ", shell_colours().bold);
    kit_.window_goto(1, 1);
    kit_.window_write("OK to overwrite file: " + shorten_path(path, 37) + "? ");

    constexpr int ANSWER_NO = 1, ANSWER_YES = 2;
    MenuTree answers;
    int index = add_menu(answers, Menu{.top = 11, .left = 67, .bottom = 14, .right = 71, .look = shell_look()});
    add_item(answers, index, {.row = 0, .column = 0, .text = "No", .letter = 'N', .id = ANSWER_NO,
                              .help = help::OVERWRITE});
    add_item(answers, index, {.row = 1, .column = 0, .text = "Yes", .letter = 'Y', .id = ANSWER_YES,
                              .help = help::OVERWRITE});
    // Any result other than ANSWER_YES counts as No.
    bool yes = run_menu(kit_, answers, index) == ANSWER_YES;  // Escape is No
    kit_.window_close();
    return yes;
}

void ShellWindows::report(const Failure& failure) { error_in_box(error_line(failure)); }

void ShellWindows::error_in_box(const std::string& line) {
    // An error while the graphics screen is open must be seen: the text
    // screen, where the box is drawn, comes back first.
    if (graphics_is_open()) close_graph();
    kit_.error_box(line);
}


}  // namespace navora
