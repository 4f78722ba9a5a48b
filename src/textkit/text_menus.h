// Menus, pick lists and the file picker of the text-window kit, run on a
// TextKit (windows and keys are in text_windows.h).
//
// A menu tree is data: menus (a window and items) in one table, an item with a
// pull-down naming the menu it opens by its index in the table. One engine runs
// it. For example, a bar with "File" and a pull-down of two items:
//
//     MenuTree tree;
//     Menu bar{.top = 1, .left = 8, .bottom = 3, .right = 72, .look = {.frame = FrameStyle::Double},
//              .direction = MenuDirection::Horizontal, .bar_width = 10, .text_offset = 1};
//     bar.on_open = [&kit] { kit.window_title(" Navora 1.0 ", 0x0B); };
//     int bar_menu = add_menu(tree, bar);
//     Menu file{.top = 4, .left = 9, .bottom = 11, .right = 32};
//     int file_menu = add_menu(tree, file);
//     add_item(tree, bar_menu, {.row = 0, .column = 1, .text = "File", .letter = 'F', .id = 1,
//                               .flags = ITEM_PULLDOWN, .help = 1, .pulldown = file_menu});
//     add_item(tree, file_menu, {.row = 0, .column = 1, .text = "Open Slide", .letter = 'O', .id = 11,
//                                .flags = ITEM_CLOSE_BEFORE, .action = [&] { open_slide(kit); },
//                                .function_key = KEY_F1 - 2, .help = 4});
//     add_item(tree, bar_menu, {.row = 0, .column = 51, .text = "Quit", .letter = 'Q', .id = 6,
//                               .action = [&] { confirm_quit(kit); }, .help = 1});
//     set_item_enabled(kit, tree, 11, false);       // any time, also from an action
//     int ended_by = run_menu(kit, tree, bar_menu);  // 6 after Quit, or MENU_ESCAPED
//
// Keys in a menu: the arrows of its direction, Home and End move the bar over
// the enabled items (wrapping); Enter selects; a letter selects the next enabled
// item after the current one with that selection letter (either case),
// wrapping round, the current item last. On the bar, Down opens the pull-down
// too. Escape closes an open pull-down (the bar is active again) and on the
// top menu ends the run with MENU_ESCAPED. Left and Right in a pull-down of a
// horizontal bar close it and open the neighbouring item's pull-down. With the
// mouse enabled, a left click on an item selects it and a right click is
// Escape. Each time the bar lands on an item, its help category becomes current
// and its on-highlight routine runs; its on-leave routine runs when the bar
// leaves it (moved, or its menu closed).
//
// What a selected item does, by its flags:
//   ITEM_PULLDOWN      opens its pull-down (not while disabled);
//   ITEM_CLOSE_BEFORE  the pull-down holding it closes, then the action runs;
//                      the bar above is active again;
//   ITEM_CLOSE_AFTER   the action runs over the open pull-down, then it closes;
//   ITEM_STAY_OPEN     the action runs and the menu stays, the bar on the item;
//   none of these      the action (if any) runs, then the whole run ends and
//                      run_menu returns the item's identifier.
// On a menu without a menu above it, ITEM_CLOSE_BEFORE and ITEM_CLOSE_AFTER
// act as ITEM_STAY_OPEN.
//
// Function keys: while a tree runs, the function key of each enabled item runs
// its action whenever the kit waits for a key (menus, pick lists, file picker,
// input), without moving any menu.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "textkit/text_windows.h"

namespace navora {

// What an item does, and what runs as the bar comes to it or leaves it.
using MenuAction = std::function<void()>;

constexpr std::uint8_t ITEM_PULLDOWN = 0x01;
constexpr std::uint8_t ITEM_CLOSE_BEFORE = 0x02;
constexpr std::uint8_t ITEM_CLOSE_AFTER = 0x04;
constexpr std::uint8_t ITEM_STAY_OPEN = 0x08;
constexpr std::uint8_t ITEM_DISABLED = 0x10;

struct MenuItem {
    int row = 0;     // window row and column of the text (inside the frame)
    int column = 0;
    std::string text;
    char letter = 0;  // the selection letter; drawn at the first equal character of the text
    int id = 0;       // what run_menu returns; what set_item_enabled finds
    std::uint8_t flags = 0;
    MenuAction action;
    int function_key = 0;    // BIOS code (KEY_F1 ...), 0 for none
    std::uint16_t help = 0;  // help category, 0 for none
    MenuAction on_highlight;
    MenuAction on_leave;
    int pulldown = -1;  // with ITEM_PULLDOWN: the menu it opens (index from add_menu)
};

enum class MenuDirection : std::uint8_t { Horizontal, Vertical };

struct Menu {
    // The menu's window (frame included) and its look.
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    WindowLook look;
    // No window of its own: the items stand in the window that is active when
    // the menu runs, which stays open afterwards (the help pages' choices).
    bool in_active_window = false;
    MenuDirection direction = MenuDirection::Vertical;
    // The selection bar: `bar_width` columns from `text_offset` columns before
    // the text (cut to the window's inside); 0 covers the item text only.
    int bar_width = 0;
    int text_offset = 0;
    int initial_id = 0;  // the item the bar starts on; 0: the first item
    // Runs right after the menu's window opens (to set a title or caption).
    MenuAction on_open;
    // Choice mode: a letter only moves the bar, as do all four arrows; only
    // Enter (or a click) selects.
    bool letters_only_move = false;
    std::vector<MenuItem> items;
};

struct MenuTree {
    std::vector<Menu> menus;
};

// Adds a menu (its items may come with it or later); gives its index.
int add_menu(MenuTree& tree, Menu menu);
void add_item(MenuTree& tree, int menu, MenuItem item);

constexpr int MENU_ESCAPED = -1;

// Runs a menu of the tree (its window opens, and closes with every pull-down
// when the run ends). Gives the identifier of the item that ended the run, or
// MENU_ESCAPED.
int run_menu(TextKit& kit, MenuTree& tree, int menu = 0);

// Enables or disables every item with the identifier, also while the tree
// runs (a shown item is redrawn at once).
void set_item_enabled(TextKit& kit, MenuTree& tree, int id, bool enabled);
bool item_enabled(const MenuTree& tree, int id);

// ---- pick lists ----------------------------------------------------------------------

struct PickList {
    int top = 0;  // window corners, frame included
    int left = 0;
    int bottom = 0;
    int right = 0;
    WindowLook look;  // the scroll marks in the bold colour
    int initial = 0;  // index of the text the bar starts on
    MenuAction on_open;  // runs right after the window opens
};

constexpr int PICK_CANCELLED = -1;

// Shows the texts in as many columns as fit the window's inside, scrolling by
// rows when there are more texts than cells; arrows, Home, End, PgUp and PgDn
// move, a letter moves to the next text starting with it, Enter or a click
// chooses, Escape or a right click cancels. Gives the index chosen or
// PICK_CANCELLED. Shows nothing and cancels when the list is empty or its
// longest text is wider than the inside.
int pick_from_list(TextKit& kit, const PickList& list, const std::vector<std::string>& texts);

// ---- the file picker ---------------------------------------------------------------

enum class FilePickOutcome : std::uint8_t { Chosen, Cancelled, NothingToList, UnreadableDirectory };

struct FilePick {
    FilePickOutcome outcome = FilePickOutcome::Cancelled;
    std::string path;  // when Chosen: the directory as given (climbed and descended) and the file's name
};

// Lists, in a pick list of that form, the subdirectories ("..\" to climb,
// then each "NAME\") and the files that match the wildcard, sorted by name
// without regard to case, directories first. Choosing a directory lists it;
// choosing a file gives its path. `pattern` is a DOS-shaped directory and
// wildcard ("C:\ACAD\*.SLD", "/home/me/slides/*.sld"); names match the DOS
// way, without regard to case. NothingToList when the first directory holds
// neither a match nor a subdirectory; UnreadableDirectory when a directory
// cannot be read. The process's current directory is never changed. Without
// an opening routine of its own, a framed list shows the directory as its
// title.
FilePick pick_file(TextKit& kit, const PickList& list, const std::string& pattern);

// DOS-style wildcard matching without regard to case: "*" any run of
// characters, "?" one character.
bool dos_wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace navora
