// What the parts of the text-window kit share among themselves (windows, keys,
// menus, pick lists): the state behind a TextKit. Only src/textkit/ includes it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "textkit/text_windows.h"

namespace navora {

struct KitWindow {
    WindowHandle handle = NO_WINDOW;
    int top = 0, left = 0, bottom = 0, right = 0;
    FrameStyle frame = FrameStyle::None;
    std::uint8_t frame_colour = 0;
    std::uint8_t text_colour = 0;
    int cursor_row = 0, cursor_column = 0;
    std::uint16_t help = 0;
    bool has_help = false;
    std::vector<std::uint8_t> characters;  // the whole rectangle, row by row
    std::vector<std::uint8_t> attributes;

    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    int border() const { return frame == FrameStyle::None ? 0 : 1; }
    int inside_rows() const { return height() - 2 * border(); }
    int inside_columns() const { return width() - 2 * border(); }
    std::size_t at(int r, int c) const { return static_cast<std::size_t>(r * width() + c); }
    void put(int r, int c, std::uint8_t ch, std::uint8_t attr) {
        if (r < 0 || c < 0 || r >= height() || c >= width()) return;
        characters[at(r, c)] = ch;
        attributes[at(r, c)] = attr;
    }
};

// A window's place on the screen.
struct WindowPlace {
    int top = 0, left = 0, bottom = 0, right = 0;  // frame included
    int inside_top = 0, inside_left = 0, inside_rows = 0, inside_columns = 0;
};

struct GlobalKey {
    int key = 0;
    std::function<void()> routine;  // empty: a menu-closing key
};

// The global keys in force, or a set put aside by a suspension. A set also
// tells from which running tree on the function keys of menus work: a
// suspension silences the trees that were running when it began.
struct KeySet {
    std::vector<GlobalKey> keys;
    std::size_t trees_from = 0;
};

struct MenuLevel;
struct MenuTree;

struct KitState {
    explicit KitState(TextKit& owner) : kit(owner) {}
    TextKit& kit;

    // The screen and the windows.
    TextScreen screen;
    TextScreen background;
    std::vector<KitWindow> windows;  // the stack; the active window is the last
    WindowHandle next_handle = 0;
    bool cursor_shown = true;  // as at program start on the PC
    int cursor_row = 0, cursor_column = 0;  // on the screen, where the last active window left it
    bool started = false;
    long last_shown_ms = -1000;
    int beep_count = 0;
    std::uint16_t help_category = 0;
    std::function<void(const TextScreen&)> wait_watcher;

    // Keys and the mouse.
    std::vector<KeySet> key_sets = std::vector<KeySet>(1);
    std::vector<MenuTree*> running_trees;  // innermost last; their items' function keys work
    std::deque<int> delivered;             // keys that arrive before the keyboard's
    bool mouse_present = false;
    bool mouse_in_menus = false;
    bool mouse_visible = false;
    int mouse_row = 0, mouse_column = 0;  // the cell of the last mouse event

    // The menus on the screen, of every running tree.
    std::vector<MenuLevel*> open_levels;

    KitWindow* active() { return windows.empty() ? nullptr : &windows.back(); }
    KitWindow* find(WindowHandle handle);

    // After every change: the screen is recomposed at once (tests and
    // snapshots read it); a display is updated at most every 50 ms between
    // waits, and always before a wait.
    void changed();
    void compose();
    void present_now();

    // The cursor in screen cells.
    void screen_cursor(int& row, int& column);

    // The place of a window (NO_WINDOW: the active one); false when it is not open.
    bool window_place(WindowHandle window, WindowPlace& place);

    // Writes text into any open window, active or not, at a row and column
    // counted from the inside's corner; -1 and the inside's size reach the
    // frame. Cut to the window's rectangle; the cursor does not move.
    void put_cells(WindowHandle window, int row, int column, std::string_view text, std::uint8_t colour);

    bool menu_running() const { return !running_trees.empty(); }
    void push_running_tree(MenuTree* tree) { running_trees.push_back(tree); }
    void pop_running_tree();
};

KitState& kit_state(TextKit& kit);

}  // namespace navora
