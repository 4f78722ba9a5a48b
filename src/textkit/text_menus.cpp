// The menu engine of the text-window kit: one level (a menu and its window)
// runs at a time; a pull-down runs as a nested level and tells its bar how it
// ended, so that the bar can close it, run an action, or move on.
#include "textkit/text_menus.h"

#include <algorithm>
#include <cctype>

#include "platform/keyboard.h"
#include "platform/text_case.h"
#include "textkit/text_kit_internal.h"

namespace navora {

// A menu on the screen.
struct MenuLevel {
    // Runs a MenuTree as nested MenuLevels. run_menu marks the tree as running, then run_level
    // opens a level's window, enters it in open_levels and loops over read_event until an Outcome
    // ends it. Selecting a pull-down item makes select run a child level recursively. The child's
    // Outcome tells the parent whether to stay, run a deferred action, switch to a neighbouring
    // pull-down, select a clicked item or end too. Before returning, each level leaves open_levels
    // and closes any window it opened, so set_item_enabled redraws only levels on screen.
    KitState* state = nullptr;
    MenuTree* tree = nullptr;
    int menu = 0;
    // -1 while nothing is highlighted: before the first highlight, in an empty menu, and after a
    // CloseBefore ending.
    int current = -1;  // index of the highlighted item
    WindowHandle window = NO_WINDOW;
    // False when the menu borrowed the active window, which then stays open after the level
    // closes.
    bool own_window = true;
    // Null on the level run_menu starts; select and click test it to tell a pull-down.
    MenuLevel* parent = nullptr;
};

namespace {

TextKit& kit_of(const MenuLevel& level) { return level.state->kit; }
Menu& menu_of(const MenuLevel& level) { return level.tree->menus[static_cast<std::size_t>(level.menu)]; }
MenuItem& item_of(const MenuLevel& level, int index) { return menu_of(level).items[static_cast<std::size_t>(index)]; }
int item_count(const MenuLevel& level) { return static_cast<int>(menu_of(level).items.size()); }
bool enabled(const MenuItem& item) { return !(item.flags & ITEM_DISABLED); }

// The columns that the selection bar covers on an item's row.
void bar_span(const MenuLevel& level, const MenuItem& item, int& first, int& width) {
    const Menu& m = menu_of(level);
    // For example, text at column 1 with text_offset 1 and bar_width 10 gives first 0, width 10.
    if (m.bar_width > 0) {
        first = item.column - m.text_offset;
        width = m.bar_width;
    } else {
        first = item.column;
        width = static_cast<int>(item.text.size());
    }
    WindowPlace place;
    if (level.state->window_place(level.window, place)) {  // cut to the inside
        // Cut to the inside: with 8 inside columns the width above becomes 8; a start left of
        // column 0 moves to 0 and the width shrinks with it.
        int last = std::min(first + width, place.inside_columns);
        first = std::max(0, first);
        width = std::max(0, last - first);
    }
}

void draw_item(const MenuLevel& level, int index, bool highlighted) {
    const Menu& m = menu_of(level);
    const WindowLook& look = m.look;
    const MenuItem& item = item_of(level, index);
    auto put = [&level, &item](int column, std::string_view text, std::uint8_t colour) {
        level.state->put_cells(level.window, item.row, column, text, colour);
    };
    int first = 0, width = 0;
    bar_span(level, item, first, width);
    if (highlighted) {
        put(first, std::string(static_cast<std::size_t>(width), ' '), look.bar_colour);
        put(item.column, item.text, look.bar_colour);
        return;
    }
    // A fixed-width bar is blanked first so a highlight left from before is erased.
    if (m.bar_width > 0) put(first, std::string(static_cast<std::size_t>(width), ' '), look.text_colour);
    if (!enabled(item)) {
        put(item.column, item.text, look.disabled_colour);
        return;
    }
    put(item.column, item.text, look.text_colour);
    // The bold letter is the first character equal to letter as written; disabled items get none.
    std::size_t at = item.letter ? item.text.find(item.letter) : std::string::npos;
    if (at != std::string::npos) put(item.column + static_cast<int>(at), item.text.substr(at, 1), look.bold_colour);
}

void draw_all(const MenuLevel& level) {
    for (int i = 0; i < item_count(level); ++i) draw_item(level, i, i == level.current);
}

// The bar lands on an item: drawn, its help category current, its routine run.
void highlight(MenuLevel& level, int index) {
    level.current = index;
    // Index -1 only clears current; nothing is drawn or run.
    if (index < 0) return;
    draw_item(level, index, true);
    const MenuItem& item = item_of(level, index);
    TextKit& kit = kit_of(level);
    if (kit.active_window() != level.window) kit.window_activate(level.window);
    kit.set_help_category(item.help);
    // Copied so the routine stays alive even if it changes its own item.
    if (MenuAction routine = item.on_highlight) routine();
}

// The bar leaves the current item.
void leave(MenuLevel& level) {
    if (level.current < 0) return;
    int index = level.current;
    draw_item(level, index, false);
    if (MenuAction routine = item_of(level, index).on_leave) routine();
}

void move_to(MenuLevel& level, int index) {
    // Landing again on the current item runs neither on_leave nor on_highlight.
    if (index == level.current || index < 0) return;
    leave(level);
    highlight(level, index);
}

// The next enabled item from the current one in a direction (wrapping), or
// the current one when no other is enabled.
int step(const MenuLevel& level, int from, int delta) {
    int n = item_count(level);
    if (n == 0) return -1;
    // From -1 the first step lands on the first item going forward or the last going back. For
    // example, with n 4 and delta 1, i starts at 3 and (3+1+4)%4 is 0. The +n keeps the remainder
    // non-negative for delta -1.
    int i = from < 0 ? (delta > 0 ? n - 1 : 0) : from;
    for (int k = 0; k < n; ++k) {
        i = (i + delta + n) % n;
        if (enabled(item_of(level, i))) return i;
    }
    return from;
}

int first_enabled_from(const MenuLevel& level, int start) {
    int n = item_count(level);
    for (int k = 0; k < n; ++k) {
        int i = (start + k) % n;
        if (enabled(item_of(level, i))) return i;
    }
    // With no enabled item the bar still lands on start; only an empty menu gives -1.
    return n > 0 ? start : -1;
}

// The next enabled item after the current one whose selection letter is
// `key`, either case; the current item is reached last.
int item_with_letter(const MenuLevel& level, int key) {
    int n = item_count(level);
    if (key <= 0 || key > 255) return -1;
    int wanted = upper_ascii(key);
    // For example, with 3 items and current 1, items 2, 0 and 1 are tried in that order; from -1
    // item 0 comes first.
    for (int k = 1; k <= n; ++k) {
        int i = (level.current + k) % n;
        const MenuItem& item = item_of(level, i);
        if (enabled(item) && item.letter && upper_ascii(static_cast<int>(static_cast<unsigned char>(item.letter))) == wanted) return i;
    }
    return -1;
}

// The item of this level under a screen cell, or -1.
int item_at(const MenuLevel& level, int row, int column) {
    WindowPlace place;
    if (!level.state->window_place(level.window, place)) return -1;
    for (int i = 0; i < item_count(level); ++i) {
        const MenuItem& item = item_of(level, i);
        int first = 0, width = 0;
        bar_span(level, item, first, width);
        // Item cells are turned into screen cells via the inside's corner; the hit width is the
        // larger of bar and text.
        if (row == place.inside_top + item.row && column >= place.inside_left + first &&
            column < place.inside_left + first + std::max(width, static_cast<int>(item.text.size()))) {
            return i;
        }
    }
    return -1;
}

bool inside_window(const MenuLevel& level, int row, int column) {
    WindowPlace place;
    if (!level.state->window_place(level.window, place)) return false;
    return row >= place.top && row <= place.bottom && column >= place.left && column <= place.right;
}

struct Outcome {
    // Escaped and Closed leave the parent running; CloseBefore hands it the action, ClickParent
    // the item, Left and Right the neighbour; Ended ends every level.
    enum Kind : std::uint8_t { Escaped, Ended, Left, Right, CloseBefore, Closed, ClickParent } kind = Escaped;
    int id = 0;    // Ended: the identifier
    int item = 0;  // CloseBefore: the item in the level; ClickParent: the parent's item
};

void open_level(MenuLevel& level) {
    const Menu& m = menu_of(level);
    TextKit& kit = kit_of(level);
    if (m.in_active_window) {
        level.own_window = false;
        level.window = kit.active_window();
    } else {
        level.window = kit.open_window(m.top, m.left, m.bottom, m.right, m.look);
    }
    level.state->open_levels.push_back(&level);
    // The level enters open_levels even when its window failed; on_open needs a window.
    if (level.window != NO_WINDOW && m.on_open) m.on_open();
}

void close_level(MenuLevel& level) {
    std::vector<MenuLevel*>& open_levels = level.state->open_levels;
    open_levels.erase(std::remove(open_levels.begin(), open_levels.end(), &level), open_levels.end());
    if (level.window == NO_WINDOW) return;
    if (level.own_window) {
        // window_close acts on the active window, so this one is activated first.
        kit_of(level).window_activate(level.window);
        kit_of(level).window_close();
    } else if (level.current >= 0) {
        draw_item(level, level.current, false);
    }
}

// Back in front after an action or a function key, which may have raised
// other windows; the items redrawn as they now are.
void refresh(MenuLevel& level) {
    TextKit& kit = kit_of(level);
    if (kit.active_window() != level.window) kit.window_activate(level.window);
    draw_all(level);
}

Outcome run_level(MenuLevel& level);

// Runs a selected item of the level; gives true with an outcome when the level ends.
bool select(MenuLevel& level, int index, Outcome& outcome) {
    if (index < 0) return false;
    MenuItem item = item_of(level, index);  // a copy: an action may change the tree's flags
    if (!enabled(item)) return false;
    if (item.flags & ITEM_PULLDOWN) {
        if (item.pulldown < 0 || item.pulldown >= static_cast<int>(level.tree->menus.size())) return false;
        for (;;) {
            MenuLevel child;
            child.state = level.state;
            child.tree = level.tree;
            // Read from current, not index, so after Left or Right the loop opens the neighbour's
            // pull-down.
            child.menu = item_of(level, level.current).pulldown;
            child.parent = &level;
            Outcome result = run_level(child);
            // The child changed the active window and help category; both return to this level.
            kit_of(level).window_activate(level.window);
            if (level.current >= 0) kit_of(level).set_help_category(item_of(level, level.current).help);
            switch (result.kind) {
                case Outcome::Escaped:
                case Outcome::Closed: draw_all(level); return false;
                case Outcome::Ended: outcome = result; return true;
                case Outcome::CloseBefore: {
                    // The pull-down is already closed; now its chosen action runs, then the
                    // on_leave run_level held back.
                    const Menu& pulldown = level.tree->menus[static_cast<std::size_t>(child.menu)];
                    MenuItem chosen = pulldown.items[static_cast<std::size_t>(result.item)];
                    if (chosen.action) chosen.action();
                    if (chosen.on_leave) chosen.on_leave();
                    refresh(level);
                    return false;
                }
                case Outcome::Left:
                case Outcome::Right: {
                    // The bar moves to the neighbour, wrapping. Its pull-down opens only when it
                    // is enabled with one, else the bar rests there.
                    move_to(level, step(level, level.current, result.kind == Outcome::Left ? -1 : 1));
                    const MenuItem& next = item_of(level, level.current);
                    if (!(next.flags & ITEM_PULLDOWN) || !enabled(next) || next.pulldown < 0) return false;
                    continue;
                }
                case Outcome::ClickParent:
                    // Selected as if chosen here: its pull-down opens or its action runs.
                    move_to(level, result.item);
                    return select(level, result.item, outcome);
            }
        }
    }
    bool in_pulldown = level.parent != nullptr;
    // Deferred: the parent runs the action after this pull-down closes.
    if ((item.flags & ITEM_CLOSE_BEFORE) && in_pulldown) {
        outcome = {Outcome::CloseBefore, item.id, index};
        return true;
    }
    if (item.action) item.action();
    if ((item.flags & ITEM_CLOSE_AFTER) && in_pulldown) {
        outcome = {Outcome::Closed, item.id, index};
        return true;
    }
    // On the top level the close flags cannot close anything, so the menu stays and is redrawn.
    if (item.flags & (ITEM_STAY_OPEN | ITEM_CLOSE_AFTER | ITEM_CLOSE_BEFORE)) {
        refresh(level);
        return false;
    }
    // The identifier travels up as Ended through every level.
    outcome = {Outcome::Ended, item.id, index};
    return true;
}

// A left click: an enabled item of the level is selected; outside the
// level's window, an enabled item of the menu above closes it and is selected
// there, anything else closes it. Gives true when the level ends.
bool click(MenuLevel& level, const TextEvent& event, Outcome& outcome) {
    int hit = item_at(level, event.row, event.column);
    if (hit >= 0) {
        if (!enabled(item_of(level, hit))) return false;
        move_to(level, hit);
        return select(level, hit, outcome);
    }
    // Top-level clicks outside items, and clicks inside this window off any item, are ignored.
    if (!level.parent || inside_window(level, event.row, event.column)) return false;
    int parent_hit = item_at(*level.parent, event.row, event.column);
    // Only the direct parent is checked; other outside clicks close this level like Escape.
    if (parent_hit >= 0 && enabled(item_of(*level.parent, parent_hit))) {
        outcome = {Outcome::ClickParent, 0, parent_hit};
    } else {
        outcome = {Outcome::Escaped};
    }
    return true;
}

Outcome run_level(MenuLevel& level) {
    open_level(level);
    Outcome outcome;
    // With no window the level ends at once with the default Escaped.
    if (level.window == NO_WINDOW) {
        close_level(level);
        return outcome;
    }
    const Menu& m = menu_of(level);
    int start = 0;
    for (int i = 0; i < item_count(level); ++i) {
        // No break: of several items sharing initial_id the last wins; with no match the start is
        // item 0.
        if (m.initial_id != 0 && item_of(level, i).id == m.initial_id) start = i;
    }
    // Drawing all items plain first lets the highlight run on_highlight without any on_leave.
    level.current = -1;
    draw_all(level);
    highlight(level, first_enabled_from(level, start));
    bool horizontal = m.direction == MenuDirection::Horizontal;
    bool parent_horizontal =
        level.parent && menu_of(*level.parent).direction == MenuDirection::Horizontal;
    for (;;) {
        TextEvent event = kit_of(level).read_event(Listen::KeysAndMouse);
        if (event.kind == TextEvent::Kind::MouseMove) continue;
        // An action or function key may have raised another window, so the menu comes back in
        // front.
        if (kit_of(level).active_window() != level.window) refresh(level);
        bool ends = false;
        if (event.kind == TextEvent::Kind::MouseRelease && event.button == RIGHT_BUTTON) {
            outcome = {Outcome::Escaped};
            ends = true;
        } else if (event.closes_menu) {
            // It ends the menu as Escape does, and then arrives itself.
            level.state->delivered.push_back(event.key);
            outcome = {Outcome::Escaped};
            ends = true;
        } else if (event.kind == TextEvent::Kind::MouseRelease) {
            ends = click(level, event, outcome);
        } else {
            int key = event.key;
            // Left/Right on a bar, Up/Down in a column.
            int back = horizontal ? KEY_LEFT : KEY_UP;
            int forward = horizontal ? KEY_RIGHT : KEY_DOWN;
            if (key == KEY_ESC) {
                outcome = {Outcome::Escaped};
                ends = true;
            } else if (key == back) {
                move_to(level, step(level, level.current, -1));
            } else if (key == forward) {
                move_to(level, step(level, level.current, 1));
            } else if (key == KEY_HOME) {
                move_to(level, first_enabled_from(level, 0));
            } else if (key == KEY_END) {
                // Stepping back from item 0 wraps to the last enabled item.
                move_to(level, step(level, 0, -1));
            } else if (m.letters_only_move && (key == KEY_LEFT || key == KEY_RIGHT || key == KEY_UP ||
                                               key == KEY_DOWN)) {
                // Choices stand about a page: every arrow moves the bar.
                move_to(level, step(level, level.current, key == KEY_LEFT || key == KEY_UP ? -1 : 1));
            } else if (parent_horizontal && !horizontal && (key == KEY_LEFT || key == KEY_RIGHT)) {
                // Choice mode is tested first, so its arrows never switch pull-downs.
                outcome = {key == KEY_LEFT ? Outcome::Left : Outcome::Right};
                ends = true;
            } else if (key == KEY_RETURN || (horizontal && key == KEY_DOWN)) {
                ends = select(level, level.current, outcome);
            } else if (int hit = item_with_letter(level, key); hit >= 0) {
                move_to(level, hit);
                // In choice mode a letter only moves; Enter or a click selects.
                if (!m.letters_only_move) ends = select(level, hit, outcome);
            }
        }
        if (ends) break;
    }
    // An item chosen to run after its pull-down closes leaves the bar after
    // its action (its on-leave routine runs then).
    if (outcome.kind == Outcome::CloseBefore) {
        // current -1 keeps close_level from drawing the item again.
        draw_item(level, level.current, false);
        level.current = -1;
    } else {
        leave(level);
    }
    close_level(level);
    return outcome;
}

}  // namespace

int add_menu(MenuTree& tree, Menu menu) {
    tree.menus.push_back(std::move(menu));
    return static_cast<int>(tree.menus.size()) - 1;
}

void add_item(MenuTree& tree, int menu, MenuItem item) {
    // An out-of-range menu index drops the item.
    if (menu < 0 || menu >= static_cast<int>(tree.menus.size())) return;
    tree.menus[static_cast<std::size_t>(menu)].items.push_back(std::move(item));
}

int run_menu(TextKit& kit, MenuTree& tree, int menu) {
    // Nothing opens for an out-of-range menu.
    if (menu < 0 || menu >= static_cast<int>(tree.menus.size())) return MENU_ESCAPED;
    KitState& state = kit_state(kit);
    // The tree counts as running for the whole run, so read_event answers its function keys;
    // popping also clamps every KeySet.
    state.push_running_tree(&tree);
    MenuLevel top;
    top.state = &state;
    top.tree = &tree;
    top.menu = menu;
    Outcome outcome = run_level(top);
    state.pop_running_tree();
    // Only Ended carries an identifier out.
    return outcome.kind == Outcome::Ended ? outcome.id : MENU_ESCAPED;
}

void set_item_enabled(TextKit& kit, MenuTree& tree, int id, bool on) {
    for (Menu& m : tree.menus) {
        for (MenuItem& item : m.items) {
            if (item.id != id) continue;
            // Every item with the id in every menu changes, not only the first.
            if (on) item.flags = static_cast<std::uint8_t>(item.flags & ~ITEM_DISABLED);
            else item.flags = static_cast<std::uint8_t>(item.flags | ITEM_DISABLED);
        }
    }
    // Shown items of this tree are redrawn at once, the highlight kept.
    for (MenuLevel* level : kit_state(kit).open_levels) {
        if (level->tree != &tree || level->window == NO_WINDOW) continue;
        for (int i = 0; i < item_count(*level); ++i) {
            if (item_of(*level, i).id == id) draw_item(*level, i, i == level->current);
        }
    }
}

bool item_enabled(const MenuTree& tree, int id) {
    for (const Menu& m : tree.menus) {
        for (const MenuItem& item : m.items) {
            // The first item with the id answers; an unknown id gives false.
            if (item.id == id) return enabled(item);
        }
    }
    return false;
}

}  // namespace navora
