// Keys and the mouse in the text windows: the kit's wait for input, global
// keys and menu function keys, the error box, line input and the Y/N question.
#include <algorithm>
#include <cctype>
#include <deque>
#include <vector>

#include "platform/keyboard.h"
#include "screen/presenter.h"
#include "textkit/text_kit_internal.h"
#include "textkit/text_menus.h"

namespace navora {

void (*on_text_wait)() = nullptr;

namespace {

struct GlobalKey {
    int key = 0;
    void (*routine)() = nullptr;  // null: a menu-closing key
};

// The global keys in force, and the sets put aside by suspensions. A set also
// tells from which running tree on the function keys of menus work: a
// suspension silences the trees that were running when it began.
struct KeySet {
    std::vector<GlobalKey> keys;
    std::size_t trees_from = 0;
};
std::vector<KeySet> key_sets(1);
std::vector<MenuTree*> running_trees;
std::deque<int> delivered;  // keys that arrive before the keyboard's

bool mouse_present = false;
bool mouse_in_menus = false;
bool mouse_visible = false;

KeySet& current_keys() { return key_sets.back(); }

const GlobalKey* global_key(int key) {
    for (const GlobalKey& g : current_keys().keys) {
        if (g.key == key) return &g;
    }
    return nullptr;
}

// The action of an enabled item with this function key in a running tree.
MenuRoutine function_key_action(int key) {
    for (std::size_t t = running_trees.size(); t-- > current_keys().trees_from;) {
        for (const Menu& menu : running_trees[t]->menus) {
            for (const MenuItem& item : menu.items) {
                if (item.function_key == key && !(item.flags & ITEM_DISABLED) && item.action) return item.action;
            }
        }
    }
    return nullptr;
}

bool add_global_key(int key, void (*routine)()) {
    for (GlobalKey& g : current_keys().keys) {
        if (g.key == key) {
            g.routine = routine;
            return true;
        }
    }
    current_keys().keys.push_back({key, routine});
    return true;
}

}  // namespace

// ---- waiting for input ---------------------------------------------------------------

TextEvent read_text_event(bool clicks, bool hot_keys) {
    for (;;) {
        if (!delivered.empty()) {
            int key = delivered.front();
            delivered.pop_front();
            return {TextEvent::Key, key};
        }
        text_show_now();
        if (on_text_wait) on_text_wait();
        // Clicks that nobody here takes are dropped, so they cannot pile up.
        if (mouse_present) {
            MouseReleases left = mouse_release_count(LEFT_BUTTON);
            MouseReleases right = mouse_release_count(RIGHT_BUTTON);
            if (clicks && mouse_in_menus) {
                if (left.count > 0) return {TextEvent::Click, 0, left.y / 8, left.x / 8};
                if (right.count > 0) return {TextEvent::RightClick, 0, right.y / 8, right.x / 8};
            }
        }
        if (bios_peek_key() == 0) {
            wait_for_input();
            if (bios_peek_key() == 0) continue;
        }
        int key = bios_read_key();
        if (!hot_keys) return {TextEvent::Key, key};
        if (const GlobalKey* g = global_key(key)) {
            if (!g->routine) {
                if (menu_running()) return {TextEvent::CloseMenu, key};
                return {TextEvent::Key, key};
            }
            g->routine();
            continue;
        }
        if (MenuRoutine action = function_key_action(key)) {
            action();
            continue;
        }
        return {TextEvent::Key, key};
    }
}

void deliver_key_next(int key) { delivered.push_back(key); }

void push_running_tree(MenuTree* tree) { running_trees.push_back(tree); }
void pop_running_tree() {
    if (!running_trees.empty()) running_trees.pop_back();
    for (KeySet& set : key_sets) set.trees_from = std::min(set.trees_from, running_trees.size());
}
bool menu_running() { return !running_trees.empty(); }

int text_read_key() {
    for (;;) {
        TextEvent e = read_text_event(false, true);
        if (e.kind == TextEvent::Key || e.kind == TextEvent::CloseMenu) return e.key;
    }
}

void discard_pending_keys() {
    delivered.clear();
    while (bios_peek_key() != 0) bios_read_key();
}

// ---- global keys -----------------------------------------------------------------------

bool register_global_key(int key, void (*routine)()) { return routine && add_global_key(key, routine); }
bool register_menu_closing_key(int key) { return add_global_key(key, nullptr); }

void discard_global_key(int key) {
    auto& keys = current_keys().keys;
    keys.erase(std::remove_if(keys.begin(), keys.end(), [key](const GlobalKey& g) { return g.key == key; }), keys.end());
}

void suspend_global_keys() { key_sets.push_back({{}, running_trees.size()}); }

void restore_global_keys() {
    if (key_sets.size() > 1) key_sets.pop_back();
}

// ---- the error box ---------------------------------------------------------------------

void error_box(std::string_view message) {
    constexpr int WIDEST = 72;  // message columns of the widest box
    std::vector<std::string_view> lines;
    for (std::string_view rest = message; !rest.empty() || lines.empty();) {
        std::size_t take = std::min<std::size_t>(rest.size(), WIDEST);
        if (take < rest.size()) {  // break at a space when there is one
            std::size_t space = rest.substr(0, take + 1).rfind(' ');
            if (space != std::string_view::npos && space > WIDEST / 2) take = space;
        }
        lines.push_back(rest.substr(0, take));
        rest.remove_prefix(take);
        while (!rest.empty() && rest.front() == ' ' && take != 0) rest.remove_prefix(1);
        if (lines.size() >= TEXT_ROWS - 2) break;
    }
    int text_width = 9;  // "[ Error ]"
    for (std::string_view l : lines) text_width = std::max(text_width, static_cast<int>(l.size()));
    int width = text_width + 4;
    int height = static_cast<int>(lines.size()) + 2;
    int cursor_row = 0, cursor_column = 0;
    screen_cursor(cursor_row, cursor_column);
    int top = cursor_row + 1 + height <= TEXT_ROWS ? cursor_row + 1 : cursor_row - height;
    top = std::clamp(top, 0, TEXT_ROWS - height);
    int left = std::clamp(cursor_column - width / 2, 0, TEXT_COLUMNS - width);

    bool cursor_was_shown = text_cursor_visible();
    WindowHandle previous = active_window();
    if (open_window(top, left, top + height - 1, left + width - 1, FrameStyle::Single, ERROR_FRAME_COLOUR,
                    ERROR_TEXT_COLOUR) == NO_WINDOW) {
        return;
    }
    if (cursor_was_shown) text_cursor_hide();
    window_title("[ Error ]", ERROR_FRAME_COLOUR);
    for (std::size_t i = 0; i < lines.size(); ++i) window_write_at(static_cast<int>(i), 1, lines[i], ERROR_TEXT_COLOUR);
    text_beep();
    read_text_event(false, false);
    window_close();
    if (previous != NO_WINDOW) window_activate(previous);
    if (cursor_was_shown) text_cursor_restore();
}

// ---- input -----------------------------------------------------------------------------

bool input_line(std::string& text, int max_length) {
    max_length = std::max(0, max_length);
    std::string line = text.substr(0, static_cast<std::size_t>(max_length));
    int row = window_cursor_row();
    int column = window_cursor_column();
    int room = std::max(1, window_inside_columns() - column);
    std::uint8_t colour = window_text_colour();
    for (;;) {
        // The end of the line shows; when it is wider than the room, its start scrolls away.
        int shown_from = std::max(0, static_cast<int>(line.size()) + 1 - room);
        std::string field = line.substr(static_cast<std::size_t>(shown_from));
        field.resize(static_cast<std::size_t>(room), ' ');
        window_write_at(row, column, field, colour);
        window_goto(row, column + static_cast<int>(line.size()) - shown_from);
        int key = text_read_key();
        if (key == KEY_RETURN) {
            text = line;
            return true;
        }
        if (key == KEY_ESC) return false;
        if (key == KEY_BACKSPACE) {
            if (!line.empty()) line.pop_back();
        } else if (key >= 32 && key <= 255 && key != 127) {
            if (static_cast<int>(line.size()) < max_length) line += static_cast<char>(key);
            else text_beep();
        }
    }
}

bool ask_yes_no_window() {
    for (;;) {
        int key = text_read_key();
        if (key == 'Y' || key == 'y' || key == 'N' || key == 'n') {
            bool yes = key == 'Y' || key == 'y';
            window_write(yes ? "Y" : "N");
            return yes;
        }
        text_beep();
    }
}

// ---- the mouse -------------------------------------------------------------------------

bool text_mouse_init() {
    mouse_present = mouse_reset();
    mouse_visible = false;
    return mouse_present;
}

void text_mouse_enable(bool on) { mouse_in_menus = on; }

void text_mouse_show() {
    if (!mouse_present || mouse_visible) return;
    mouse_visible = true;
    mouse_show();
}

void text_mouse_hide() {
    if (!mouse_present || !mouse_visible) return;
    mouse_visible = false;
    mouse_hide();
}

bool text_mouse_shown() { return mouse_visible; }

}  // namespace navora
