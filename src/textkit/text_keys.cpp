// Keys and the mouse in the text windows: the kit's wait for input, global
// keys and menu function keys, the error box, line input and the Y/N question.
#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "textkit/text_kit_internal.h"
#include "textkit/text_menus.h"

namespace navora {

namespace {

// Turns BIOS keys and mouse releases into TextEvents and builds line input, the Y/N question and
// the error box on top of them. read_event is the kit's one wait. It hands out keys queued in
// KitState::delivered first, then polls the mouse and keyboard. It runs a global key's routine or
// a running menu item's function-key action in place and goes on waiting, and returns every other
// key. Only the last KeySet on the stack is searched, and suspend/restore push and pop sets. Each
// set's trees_from decides which running trees still answer function keys.
KeySet& current_keys(KitState& state) { return state.key_sets.back(); }

const GlobalKey* global_key(KitState& state, int key) {
    for (const GlobalKey& g : current_keys(state).keys) {
        if (g.key == key) return &g;
    }
    return nullptr;
}

// The action of an enabled item with this function key in a running tree.
const MenuAction* function_key_action(KitState& state, int key) {
    // Innermost tree first, down to the set's trees_from: with three trees running and trees_from
    // 1, t takes 2 then 1, and tree 0 is skipped. Items of every menu in a tree count, open or
    // not.
    for (std::size_t t = state.running_trees.size(); t-- > current_keys(state).trees_from;) {
        for (const Menu& menu : state.running_trees[t]->menus) {
            for (const MenuItem& item : menu.items) {
                if (item.function_key == key && !(item.flags & ITEM_DISABLED) && item.action) return &item.action;
            }
        }
    }
    return nullptr;
}

bool add_global_key(KitState& state, int key, std::function<void()> routine) {
    for (GlobalKey& g : current_keys(state).keys) {
        if (g.key == key) {
            g.routine = std::move(routine);
            return true;
        }
    }
    current_keys(state).keys.push_back({key, std::move(routine)});
    return true;
}

// Pixels become cells by dividing by 8 (x 100, y 36 give column 12, row 4), stored as the last
// mouse cell for mouse_moved.
TextEvent mouse_released(KitState& state, int button, const MouseReleases& release) {
    state.mouse_row = release.y / 8;
    state.mouse_column = release.x / 8;
    return {.kind = TextEvent::Kind::MouseRelease, .button = button, .row = state.mouse_row,
            .column = state.mouse_column};
}

// Whether the mouse stands on another cell than at the last mouse event; that
// cell is the last one then.
bool mouse_moved(KitState& state) {
    int x = 0, y = 0;
    mouse_position(x, y);
    if (y / 8 == state.mouse_row && x / 8 == state.mouse_column) return false;
    state.mouse_row = y / 8;
    state.mouse_column = x / 8;
    return true;
}

}  // namespace

void KitState::pop_running_tree() {
    if (!running_trees.empty()) running_trees.pop_back();
    // The clamp keeps trees_from within the stack. A suspension begun with two trees running has
    // trees_from 2. Without the clamp, after one pops, a tree pushed next at index 1 would stay
    // silenced by that older suspension.
    for (KeySet& set : key_sets) set.trees_from = std::min(set.trees_from, running_trees.size());
}

// ---- waiting for input ---------------------------------------------------------------

TextEvent TextKit::read_event(Listen listen) {
    KitState& s = *state_;
    bool mouse = listen == Listen::KeysAndMouse && s.mouse_in_menus;
    for (;;) {
        // Keys pushed back by a menu that closed on them come before the keyboard, and skip
        // global-key and function-key handling.
        if (!s.delivered.empty()) {
            int key = s.delivered.front();
            s.delivered.pop_front();
            return {.key = key};
        }
        show_now();
        if (s.wait_watcher) s.wait_watcher(s.screen);
        // Clicks that nobody here takes are dropped, so they cannot pile up.
        if (s.mouse_present) {
            MouseReleases left = mouse_release_count(LEFT_BUTTON);
            MouseReleases right = mouse_release_count(RIGHT_BUTTON);
            if (mouse && left.count > 0) return mouse_released(s, LEFT_BUTTON, left);
            if (mouse && right.count > 0) return mouse_released(s, RIGHT_BUTTON, right);
        }
        // The wait may end without a key. Then only a change of mouse cell gives an event;
        // otherwise the loop polls again.
        if (bios_peek_key() == 0) {
            wait_for_input();
            if (bios_peek_key() == 0) {
                if (mouse && s.mouse_present && mouse_moved(s)) {
                    return {.kind = TextEvent::Kind::MouseMove, .row = s.mouse_row, .column = s.mouse_column};
                }
                continue;
            }
        }
        int key = bios_read_key();
        if (listen == Listen::PlainKeys) return {.key = key};
        if (const GlobalKey* g = global_key(s, key)) {
            // An empty routine marks a menu-closing key, returned flagged when a tree runs.
            if (!g->routine) return {.key = key, .closes_menu = s.menu_running()};
            // A copy: the routine may change the set of global keys.
            std::function<void()> routine = g->routine;
            routine();
            continue;
        }
        if (const MenuAction* action = function_key_action(s, key)) {
            MenuAction run = *action;
            run();
            continue;
        }
        return {.key = key};
    }
}

int TextKit::read_key() {
    for (;;) {
        TextEvent e = read_event(Listen::Keys);
        if (e.kind == TextEvent::Kind::Key) return e.key;
    }
}

void TextKit::discard_pending_keys() {
    state_->delivered.clear();
    while (bios_peek_key() != 0) bios_read_key();
}

// ---- global keys -----------------------------------------------------------------------

bool TextKit::register_global_key(int key, std::function<void()> routine) {
    // An empty routine is refused with false, since it would turn the key into a menu-closing key.
    return routine && add_global_key(*state_, key, std::move(routine));
}

bool TextKit::register_menu_closing_key(int key) { return add_global_key(*state_, key, nullptr); }

// Only the current set loses the key; a set put aside by a suspension keeps it until restore.
void TextKit::discard_global_key(int key) {
    auto& keys = current_keys(*state_).keys;
    keys.erase(std::remove_if(keys.begin(), keys.end(), [key](const GlobalKey& g) { return g.key == key; }), keys.end());
}

// The new set starts empty and records how many trees run now, so their function keys fall silent;
// trees started later still answer.
void TextKit::suspend_global_keys() { state_->key_sets.push_back({{}, state_->running_trees.size()}); }

void TextKit::restore_global_keys() {
    if (state_->key_sets.size() > 1) state_->key_sets.pop_back();
}

// ---- the error box ---------------------------------------------------------------------

void TextKit::error_box(std::string_view message) {
    constexpr int WIDEST = 72;  // message columns of the widest box
    std::vector<std::string_view> lines;
    // The loop runs at least once, so an empty message gives one empty line. A line breaks at the
    // last space within WIDEST+1 characters if that lies past WIDEST/2, else it is cut hard. For
    // example, 100 characters with one space at 60 give lines of 60 and 39 once the space is
    // skipped.
    for (std::string_view rest = message; !rest.empty() || lines.empty();) {
        std::size_t take = std::min<std::size_t>(rest.size(), WIDEST);
        if (take < rest.size()) {  // break at a space when there is one
            std::size_t space = rest.substr(0, take + 1).rfind(' ');
            if (space != std::string_view::npos && space > WIDEST / 2) take = space;
        }
        lines.push_back(rest.substr(0, take));
        rest.remove_prefix(take);
        while (!rest.empty() && rest.front() == ' ' && take != 0) rest.remove_prefix(1);
        // The frame needs two rows; lines beyond are dropped.
        if (lines.size() >= TEXT_ROWS - 2) break;
    }
    int text_width = 9;  // "[ Error ]"
    for (std::string_view l : lines) text_width = std::max(text_width, static_cast<int>(l.size()));
    int width = text_width + 4;
    int height = static_cast<int>(lines.size()) + 2;
    int cursor_row = 0, cursor_column = 0;
    state_->screen_cursor(cursor_row, cursor_column);
    // Below the cursor row when it fits, else ending just above it. For example, with 25 rows,
    // cursor row 20 and height 5: 26 exceeds 25, so top is 15.
    int top = cursor_row + 1 + height <= TEXT_ROWS ? cursor_row + 1 : cursor_row - height;
    top = std::clamp(top, 0, TEXT_ROWS - height);
    int left = std::clamp(cursor_column - width / 2, 0, TEXT_COLUMNS - width);

    bool cursor_was_shown = cursor_visible();
    WindowHandle previous = active_window();
    if (open_window(top, left, top + height - 1, left + width - 1, FrameStyle::Single, ERROR_FRAME_COLOUR,
                    ERROR_TEXT_COLOUR) == NO_WINDOW) {
        return;
    }
    if (cursor_was_shown) cursor_hide();
    window_title("[ Error ]", ERROR_FRAME_COLOUR);
    for (std::size_t i = 0; i < lines.size(); ++i) window_write_at(static_cast<int>(i), 1, lines[i], ERROR_TEXT_COLOUR);
    beep();
    // Any key closes the box; PlainKeys keeps global and function keys from running meanwhile.
    read_event(Listen::PlainKeys);
    window_close();
    if (previous != NO_WINDOW) window_activate(previous);
    if (cursor_was_shown) cursor_restore();
}

// ---- input -----------------------------------------------------------------------------

bool TextKit::input_line(std::string& text, int max_length) {
    max_length = std::max(0, max_length);
    std::string line = text.substr(0, static_cast<std::size_t>(max_length));
    int row = window_cursor_row();
    int column = window_cursor_column();
    int room = std::max(1, window_inside_columns() - column);
    std::uint8_t colour = window_text_colour();
    for (;;) {
        // The end of the line shows; when it is wider than the room, its start scrolls away.
        int shown_from = std::max(0, static_cast<int>(line.size()) + 1 - room);
        // The +1 keeps a cell for the cursor after the text. With room 10 and 12 characters,
        // shown_from is 3, nine characters show and the cursor sits in the tenth cell.
        std::string field = line.substr(static_cast<std::size_t>(shown_from));
        field.resize(static_cast<std::size_t>(room), ' ');
        window_write_at(row, column, field, colour);
        window_goto(row, column + static_cast<int>(line.size()) - shown_from);
        int key = read_key();
        if (key == KEY_RETURN) {
            text = line;
            return true;
        }
        if (key == KEY_ESC) return false;
        if (key == KEY_BACKSPACE) {
            if (!line.empty()) line.pop_back();
        } else if (key >= 32 && key <= 255 && key != 127) {
            // Codes 32–255 except 127 are added; past max_length they beep instead. Other codes
            // are ignored.
            if (static_cast<int>(line.size()) < max_length) line += static_cast<char>(key);
            else beep();
        }
    }
}

bool TextKit::ask_yes_no() {
    for (;;) {
        int key = read_key();
        // Either case is taken and echoed in upper case; any other key beeps and is awaited again.
        if (key == 'Y' || key == 'y' || key == 'N' || key == 'n') {
            bool yes = key == 'Y' || key == 'y';
            window_write(yes ? "Y" : "N");
            return yes;
        }
        beep();
    }
}

// ---- the mouse -------------------------------------------------------------------------

bool TextKit::mouse_init() {
    state_->mouse_present = mouse_reset();
    state_->mouse_visible = false;
    return state_->mouse_present;
}

void TextKit::mouse_enable(bool on) { state_->mouse_in_menus = on; }

void TextKit::mouse_show() {
    // The flag makes show and hide reach the platform only on a change; without a mouse both do
    // nothing.
    if (!state_->mouse_present || state_->mouse_visible) return;
    state_->mouse_visible = true;
    navora::mouse_show();
}

void TextKit::mouse_hide() {
    if (!state_->mouse_present || !state_->mouse_visible) return;
    state_->mouse_visible = false;
    navora::mouse_hide();
}

bool TextKit::mouse_shown() const { return state_->mouse_visible; }

}  // namespace navora
