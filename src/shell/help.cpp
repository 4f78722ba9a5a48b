#include "shell/help.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "shell/help_file.h"
#include "shell/shell_windows.h"
#include "textkit/text_menus.h"

namespace navora {
namespace {

// The help window: rows 2-24 over the whole width, single frame, with title.
constexpr int HELP_TOP = 2, HELP_LEFT = 0, HELP_BOTTOM = 24, HELP_RIGHT = 79;
constexpr int PAGE_CAPTION_OFFSET = 52;
constexpr int RETURN_CAPTION_OFFSET = 6;
constexpr std::uint8_t HORIZONTAL_LINE = 196;

// A page as shown: the line counter's rows, the choices still to be offered.
struct ShownPage {
    int number = 0;
    bool last = true;
    std::vector<HelpChoice> choices;
};

void draw_page(TextKit& kit, std::FILE* file, ShownPage& shown) {
    kit.window_clear();
    HelpPage page = read_help_page(file);
    std::uint8_t text = shell_colours().normal;
    for (std::size_t row = 0; row < page.lines.size(); ++row) {
        kit.window_write_at(static_cast<int>(row), 0, page.lines[row], text);
    }
    shown.last = page.last;
    shown.choices = std::move(page.choices);
}

void draw_captions(TextKit& kit, const ShownPage& shown) {
    ShellColours colours = shell_colours();
    // Ten lines erase an older caption first.
    kit.window_caption(std::string(10, static_cast<char>(HORIZONTAL_LINE)), PAGE_CAPTION_OFFSET, colours.menu_graphics);
    const char* turn = nullptr;
    if (shown.number > 0 && !shown.last) turn = " PgUp/PgDn ";
    else if (shown.number == 0 && !shown.last) turn = " PgDn ";
    else if (shown.number > 0) turn = " PgUp ";
    if (turn) kit.window_caption(turn, PAGE_CAPTION_OFFSET, colours.bold);
    kit.window_caption(" ESC to Return to Navora ", RETURN_CAPTION_OFFSET, colours.bold);
}

// Runs the page's choices as a menu in the help window: letters only move the
// bar; PgUp, PgDn and Escape close it and then arrive as keys. Gives the index
// of the choice made, or -1.
int run_choices(TextKit& kit, const ShownPage& shown) {
    ShellColours colours = shell_colours();
    MenuTree tree;
    Menu menu{.look = {.text_colour = colours.bold,
                       .bold_colour = colours.bold,
                       .disabled_colour = colours.bold,
                       .bar_colour = colours.highlight},
              .in_active_window = true,
              .direction = MenuDirection::Vertical,
              .letters_only_move = true};
    int index = add_menu(tree, menu);
    for (std::size_t i = 0; i < shown.choices.size(); ++i) {
        const HelpChoice& choice = shown.choices[i];
        add_item(tree, index, {.row = choice.row, .column = choice.column, .text = choice.text,
                               .letter = choice.text[0], .id = FIRST_HELP_CHOICE_ID + static_cast<int>(i)});
    }
    const bool page_up = shown.number > 0, page_down = !shown.last;
    if (page_up) kit.register_menu_closing_key(KEY_PGUP);
    if (page_down) kit.register_menu_closing_key(KEY_PGDN);
    kit.register_menu_closing_key(KEY_ESC);
    int ended_by = run_menu(kit, tree, index);
    if (page_up) kit.discard_global_key(KEY_PGUP);
    if (page_down) kit.discard_global_key(KEY_PGDN);
    kit.discard_global_key(KEY_ESC);
    return ended_by == MENU_ESCAPED ? -1 : ended_by - FIRST_HELP_CHOICE_ID;
}

// Positions the open help file at a category's text; false (after the error
// box "Help Catagory Not Found: " with the number or the name) when it is not
// there.
template <typename Key>
bool find_help(TextKit& kit, std::FILE* file, const Key& key, const std::string& shown_key) {
    auto record = look_up_help(file, key);
    if (!record) {
        kit.error_box("Help Catagory Not Found: " + shown_key);
        return false;
    }
    seek_help_position(file, record->position);
    return true;
}

// Shows the pages of the category at the file's position in the open help
// window, with their captions and choices, until Escape.
void show_help_pages(TextKit& kit, std::FILE* file) {
    long start = std::ftell(file);
    if (start < 0) start = 0;
    ShownPage shown;
    draw_page(kit, file, shown);
    for (;;) {
        draw_captions(kit, shown);
        if (!shown.choices.empty()) {
            int chosen = run_choices(kit, shown);
            if (chosen >= 0) {
                // The chosen category, or this one again from its first page.
                std::string name = shown.choices[static_cast<std::size_t>(chosen)].text;
                if (find_help(kit, file, std::string_view(name), name)) {
                    start = std::ftell(file);
                } else {
                    seek_help_position(file, static_cast<std::uint32_t>(start));
                }
                shown = ShownPage{};
                draw_page(kit, file, shown);
                continue;
            }
            // The key that closed the choices is read below; the page keeps
            // no choices until it is read again.
            shown.choices.clear();
        }
        int key = kit.read_key();
        if (key == KEY_ESC) return;
        if (key != KEY_PGUP && key != KEY_PGDN) continue;
        int target = shown.number + (key == KEY_PGDN ? 1 : -1);
        int reached = seek_help_page(file, static_cast<std::uint32_t>(start), target);
        if (reached != shown.number) {
            shown.number = reached;
            draw_page(kit, file, shown);
        }
    }
}

}  // namespace

bool setup_help(TextKit& kit, const std::string& path) {
    // The file as the shell named it. It is not upper-cased, as a DOS path
    // would be: a Linux directory may hold names that differ only in case.
    return kit.register_global_key(KEY_F1, [&kit, path] { show_help(kit, path); });
}

void show_help(TextKit& kit, const std::string& path) {
    const std::uint16_t category = kit.help_category();
    kit.suspend_global_keys();  // F1 inside help does nothing
    const bool mouse_was_shown = kit.mouse_shown();
    if (mouse_was_shown) kit.mouse_hide();
    ShellColours colours = shell_colours();
    // Frame and empty area both in the frame colour.
    if (kit.open_window(HELP_TOP, HELP_LEFT, HELP_BOTTOM, HELP_RIGHT, FrameStyle::Single, colours.menu_graphics,
                        colours.menu_graphics) != NO_WINDOW) {
        kit.window_title(" Navora Help ", colours.bold);
        const bool cursor_was_visible = kit.cursor_visible();
        kit.cursor_hide();
        if (category == 0) {
            kit.window_write("No help category defined.\nPress a key to continue.", colours.normal);
            kit.discard_pending_keys();
            kit.read_key();
        } else if (FilePtr file = dos_open_read(path); !file) {
            kit.error_box("Help File Not Found!!!!");
        } else if (find_help(kit, file.get(), category, std::to_string(category))) {
            show_help_pages(kit, file.get());
        }
        if (cursor_was_visible) kit.cursor_restore();
        kit.window_close();
    }
    if (mouse_was_shown) kit.mouse_show();
    kit.restore_global_keys();  // drops any key help registered meanwhile
    kit.restore_help_category(category);
}

}  // namespace navora
