// What the parts of the text-window kit share among themselves (windows, keys,
// menus, pick lists). Not for the subsystems: they use text_windows.h and
// text_menus.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "textkit/text_windows.h"

namespace navora {

struct MenuTree;

// One thing the user did while the kit waited.
struct TextEvent {
    enum Kind : std::uint8_t { Key, Click, RightClick, CloseMenu } kind = Key;
    int key = 0;     // Key, CloseMenu: the key
    int row = 0;     // Click, RightClick: the screen cell
    int column = 0;
};

// Waits for the next event. `clicks`: mouse clicks count (when the mouse is
// enabled); `hot_keys`: global keys and menu function keys run their routines.
TextEvent read_text_event(bool clicks, bool hot_keys);

// A key that arrives as the next key read (a menu-closing key, re-delivered).
void deliver_key_next(int key);

// The running menu trees, innermost last; their items' function keys work
// during waits.
void push_running_tree(MenuTree* tree);
void pop_running_tree();
bool menu_running();

// The active window's place on the screen.
struct WindowPlace {
    int top = 0, left = 0, bottom = 0, right = 0;  // frame included
    int inside_top = 0, inside_left = 0, inside_rows = 0, inside_columns = 0;
};
bool window_place(WindowHandle window, WindowPlace& place);

// Writes one cell of the active window's inside (clipped), no cursor move.
void window_put_cell(int row, int column, std::uint8_t character, std::uint8_t colour);

// Writes text into any open window, active or not, at a row and column
// counted from the inside's corner; -1 and the inside's size reach the frame.
// Cut to the window's rectangle; the cursor does not move.
void put_cells(WindowHandle window, int row, int column, std::string_view text, std::uint8_t colour);

// Called at every wait of the kit with the screen as shown (tests).
extern void (*on_text_wait)();

// Beeps so far (tests count them).
extern int text_beep_count;

// The cursor in screen cells, and whether the presenter shows it.
void screen_cursor(int& row, int& column);

}  // namespace navora
