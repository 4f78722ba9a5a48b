#include "shell/help.h"

#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "textkit/text_menus.h"
#include "textkit/text_windows.h"
#include "shell/help_file.h"
#include "shell/shell_windows.h"

namespace navora {
namespace {

// The help window: rows 2-24 over the whole width, single frame, with title.
constexpr int HELP_TOP = 2, HELP_LEFT = 0, HELP_BOTTOM = 24, HELP_RIGHT = 79;
constexpr int PAGE_CAPTION_OFFSET = 52;
constexpr int RETURN_CAPTION_OFFSET = 6;
constexpr std::uint8_t HORIZONTAL_LINE = 196;

// The file as the shell named it. It is not upper-cased, as a DOS path would
// be: a Linux directory may hold names that differ only in case.
std::string help_file;

// A page as shown: the line counter's rows, the choices still to be offered.
struct ShownPage {
    int number = 0;
    bool last = true;
    std::vector<HelpChoice> choices;
};

void draw_page(std::FILE* file, ShownPage& shown) {
    window_clear();
    HelpPage page = read_help_page(file);
    std::uint8_t text = shell_colours().normal;
    for (std::size_t row = 0; row < page.lines.size(); ++row) {
        window_write_at(static_cast<int>(row), 0, page.lines[row], text);
    }
    shown.last = page.last;
    shown.choices = std::move(page.choices);
}

void draw_captions(const ShownPage& shown) {
    ShellColours colours = shell_colours();
    // Ten lines erase an older caption first.
    window_caption(std::string(10, static_cast<char>(HORIZONTAL_LINE)), PAGE_CAPTION_OFFSET, colours.menu_graphics);
    const char* turn = nullptr;
    if (shown.number > 0 && !shown.last) turn = " PgUp/PgDn ";
    else if (shown.number == 0 && !shown.last) turn = " PgDn ";
    else if (shown.number > 0) turn = " PgUp ";
    if (turn) window_caption(turn, PAGE_CAPTION_OFFSET, colours.bold);
    window_caption(" ESC to Return to Navora ", RETURN_CAPTION_OFFSET, colours.bold);
}

// Runs the page's choices as a menu in the help window: letters only move the
// bar; PgUp, PgDn and Escape close it and then arrive as keys. Gives the index
// of the choice made, or -1.
int run_choices(const ShownPage& shown) {
    ShellColours colours = shell_colours();
    MenuTree tree;
    Menu menu;
    menu.in_active_window = true;
    menu.direction = MenuDirection::Vertical;
    menu.letters_only_move = true;
    menu.text_colour = colours.bold;
    menu.letter_colour = colours.bold;
    menu.disabled_colour = colours.bold;
    menu.bar_colour = colours.highlight;
    int index = add_menu(tree, menu);
    for (std::size_t i = 0; i < shown.choices.size(); ++i) {
        const HelpChoice& choice = shown.choices[i];
        add_item(tree, index, {.row = choice.row, .column = choice.column, .text = choice.text,
                               .letter = choice.text[0], .id = FIRST_HELP_CHOICE_ID + static_cast<int>(i)});
    }
    const bool page_up = shown.number > 0, page_down = !shown.last;
    if (page_up) register_menu_closing_key(KEY_PGUP);
    if (page_down) register_menu_closing_key(KEY_PGDN);
    register_menu_closing_key(KEY_ESC);
    int ended_by = run_menu(tree, index);
    if (page_up) discard_global_key(KEY_PGUP);
    if (page_down) discard_global_key(KEY_PGDN);
    discard_global_key(KEY_ESC);
    return ended_by == MENU_ESCAPED ? -1 : ended_by - FIRST_HELP_CHOICE_ID;
}

}  // namespace

bool setup_help(const std::string& path) {
    help_file = path;
    return register_global_key(KEY_F1, show_help);
}

bool find_help_by_number(std::FILE* file, std::uint16_t number) {
    auto record = look_up_help(file, number);
    if (!record) {
        error_box("Help Catagory Not Found: " + std::to_string(number));
        return false;
    }
    seek_help_position(file, record->position);
    return true;
}

bool find_help_by_name(std::FILE* file, std::string_view name) {
    auto record = look_up_help(file, name);
    if (!record) {
        error_box("Help Catagory Not Found: " + std::string(name));
        return false;
    }
    seek_help_position(file, record->position);
    return true;
}

void show_help_pages(std::FILE* file, std::uint16_t) {
    long start = std::ftell(file);
    if (start < 0) start = 0;
    ShownPage shown;
    draw_page(file, shown);
    for (;;) {
        draw_captions(shown);
        if (!shown.choices.empty()) {
            int chosen = run_choices(shown);
            if (chosen >= 0) {
                // The chosen category, or this one again from its first page.
                std::string name = shown.choices[static_cast<std::size_t>(chosen)].text;
                if (find_help_by_name(file, name)) {
                    start = std::ftell(file);
                } else {
                    seek_help_position(file, static_cast<std::uint32_t>(start));
                }
                shown = ShownPage{};
                draw_page(file, shown);
                continue;
            }
            // The key that closed the choices is read below; the page keeps
            // no choices until it is read again.
            shown.choices.clear();
        }
        int key = text_read_key();
        if (key == KEY_ESC) return;
        if (key != KEY_PGUP && key != KEY_PGDN) continue;
        int target = shown.number + (key == KEY_PGDN ? 1 : -1);
        int reached = seek_help_page(file, static_cast<std::uint32_t>(start), target);
        if (reached != shown.number) {
            shown.number = reached;
            draw_page(file, shown);
        }
    }
}

void show_help() {
    const std::uint16_t category = help_category;
    suspend_global_keys();  // F1 inside help does nothing
    const bool mouse_was_shown = text_mouse_shown();
    if (mouse_was_shown) text_mouse_hide();
    ShellColours colours = shell_colours();
    // Frame and empty area both in the frame colour.
    if (open_window(HELP_TOP, HELP_LEFT, HELP_BOTTOM, HELP_RIGHT, FrameStyle::Single, colours.menu_graphics,
                    colours.menu_graphics) != NO_WINDOW) {
        window_title(" Navora Help ", colours.bold);
        const bool cursor_was_visible = text_cursor_visible();
        text_cursor_hide();
        if (category == 0) {
            window_write("No help category defined.\nPress a key to continue.", colours.normal);
            discard_pending_keys();
            text_read_key();
        } else if (FilePtr file = dos_open_read(help_file); !file) {
            error_box("Help File Not Found!!!!");
        } else if (find_help_by_number(file.get(), category)) {
            show_help_pages(file.get(), category);
        }
        if (cursor_was_visible) text_cursor_restore();
        window_close();
    }
    if (mouse_was_shown) text_mouse_show();
    restore_global_keys();  // drops any key help registered meanwhile
    help_category = category;
}

}  // namespace navora
