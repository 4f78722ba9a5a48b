// Pick lists and the file picker of the text-window kit.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "platform/text_case.h"
#include "textkit/text_kit_internal.h"
#include "textkit/text_menus.h"

namespace navora {

namespace {

// draw_page writes these marks into the right frame column, in place of the frame line, on the
// first and the last inside row.
constexpr std::uint8_t SCROLL_UP_MARK = 0x18;    // an arrow up
constexpr std::uint8_t SCROLL_DOWN_MARK = 0x19;  // an arrow down

// Texts laid out row by row in equal cells: with room, a cell is the longest
// text and a blank on each side, and the bar covers the whole cell.
struct Layout {
    int rows = 1;            // visible rows
    int columns = 1;         // cells per row
    int cell = 1;            // columns of a cell
    int pad = 0;             // blanks before the text in its cell
    int first_row = 0;       // the list row shown on the first window row
    // The number of texts. list_rows divides it by the cells per row and rounds up, so 7 texts in
    // 3 columns give (7 + 2) / 3 = 3 list rows.
    int count = 0;
    int list_rows() const { return (count + columns - 1) / columns; }
};

// A pick list on the screen.
struct ShownList {
    // Holds references only, so the kit state, look and texts must outlive it; pick_from_list
    // keeps it local to its own call.
    KitState& state;
    WindowHandle window;
    const WindowLook& look;
    const std::vector<std::string>& texts;
};

// Works in inside coordinates, since put_cells adds the border. A cell whose row is scrolled out
// of view is skipped. For example, with 3 columns, 10-column cells and first_row 2, index 7 lands
// on window row 0 at column 10.
void draw_cell(const ShownList& list, const Layout& layout, int index, bool highlighted) {
    int row = index / layout.columns - layout.first_row;
    if (row < 0 || row >= layout.rows) return;
    int column = index % layout.columns * layout.cell;
    // The padding blanks, then the text, then resize pads or cuts to the cell width, so the bar
    // colour covers the whole cell.
    std::string cell(static_cast<std::size_t>(layout.pad), ' ');
    cell += list.texts[static_cast<std::size_t>(index)];
    cell.resize(static_cast<std::size_t>(layout.cell), ' ');
    list.state.put_cells(list.window, row, column, cell, highlighted ? list.look.bar_colour : list.look.text_colour);
}

// Each visible row is blanked first so that the unused cells at the end of the last row, and any
// stale text, are cleared; then the row's cells are drawn with the current one barred.
void draw_page(const ShownList& list, const Layout& layout, int current, bool framed, int inside_columns) {
    const WindowLook& look = list.look;
    std::string blank(static_cast<std::size_t>(inside_columns), ' ');
    for (int r = 0; r < layout.rows; ++r) {
        list.state.put_cells(list.window, r, 0, blank, look.text_colour);
        for (int c = 0; c < layout.columns; ++c) {
            int index = (layout.first_row + r) * layout.columns + c;
            if (index < layout.count) draw_cell(list, layout, index, index == current);
        }
    }
    // An unframed window has no frame column to carry the marks.
    if (!framed) return;
    // The scroll marks stand in the right frame, in the bold colour; the frame
    // line comes back where there is nothing more to see.
    std::uint8_t vertical = look.frame == FrameStyle::Double ? 0xBA : 0xB3;
    // A down mark shows while rows lie below the last visible one. With 10 list rows, 4 visible
    // and first_row 6, 6 + 4 is not below 10, so the frame line returns.
    bool more_above = layout.first_row > 0;
    bool more_below = layout.first_row + layout.rows < layout.list_rows();
    // Column inside_columns, shifted by the border inside put_cells, is the right frame column.
    list.state.put_cells(list.window, 0, inside_columns,
                         std::string(1, static_cast<char>(more_above ? SCROLL_UP_MARK : vertical)),
                         more_above ? look.bold_colour : look.frame_colour);
    list.state.put_cells(list.window, layout.rows - 1, inside_columns,
                         std::string(1, static_cast<char>(more_below ? SCROLL_DOWN_MARK : vertical)),
                         more_below ? look.bold_colour : look.frame_colour);
}

}  // namespace

// Returns the index of the chosen text or PICK_CANCELLED. It opens its own window at the list's
// corners, lays the texts out in cells, and loops on events until a choice or a cancel. Once the
// window is open, every way out of the loop closes it. The early returns before opening leave the
// screen untouched.
int pick_from_list(TextKit& kit, const PickList& list, const std::vector<std::string>& texts) {
    if (texts.empty()) return PICK_CANCELLED;
    int border = list.look.frame == FrameStyle::None ? 0 : 1;
    int inside_rows = list.bottom - list.top + 1 - 2 * border;
    int inside_columns = list.right - list.left + 1 - 2 * border;
    int longest = 0;
    for (const std::string& t : texts) longest = std::max(longest, static_cast<int>(t.size()));
    // Texts are never cut here, so a text wider than the inside yields a cancel rather than a
    // list; pick_file cuts names to fit before calling.
    if (inside_rows < 1 || longest > inside_columns) return PICK_CANCELLED;

    Layout layout;
    layout.count = static_cast<int>(texts.size());
    layout.rows = inside_rows;
    // With a 40-column inside and a longest text of 8, cells are 10 wide with one blank before the
    // text, giving 4 columns. With a longest text of 39, a cell is 39 wide with no padding, giving
    // 1 column.
    if (longest + 2 <= inside_columns) {
        layout.cell = longest + 2;
        layout.pad = 1;
    } else {
        layout.cell = std::max(1, longest);
    }
    layout.columns = std::max(1, inside_columns / layout.cell);
    layout.rows = inside_rows;

    WindowHandle window = kit.open_window(list.top, list.left, list.bottom, list.right, list.look);
    if (window == NO_WINDOW) return PICK_CANCELLED;
    // Runs after the window is open but before anything is drawn; pick_file's hook writes its
    // title into the frame here.
    if (list.on_open) list.on_open();
    const ShownList shown{kit_state(kit), window, list.look, texts};

    // An out-of-range start is pulled into the list: with 5 texts, an initial value of 12 starts
    // on index 4.
    int current = std::clamp(list.initial, 0, layout.count - 1);
    // Moves first_row only as far as needed to bring the current row to the top or bottom edge of
    // the view.
    auto scroll_to_current = [&] {
        int row = current / layout.columns;
        if (row < layout.first_row) layout.first_row = row;
        if (row >= layout.first_row + layout.rows) layout.first_row = row - layout.rows + 1;
    };
    scroll_to_current();
    bool framed = border == 1;
    draw_page(shown, layout, current, framed, inside_columns);

    int result = PICK_CANCELLED;
    for (;;) {
        TextEvent event = kit.read_event(Listen::KeysAndMouse);
        // Mouse moves are ignored and cause no redraw.
        if (event.kind == TextEvent::Kind::MouseMove) continue;
        // Puts the list window back on top if another window became active while waiting.
        if (kit.active_window() != window) kit.window_activate(window);
        int next = current;
        bool released = event.kind == TextEvent::Kind::MouseRelease;
        // A right-button release, or an event marked as closing menus, leaves with result still
        // PICK_CANCELLED.
        if ((released && event.button == RIGHT_BUTTON) || event.closes_menu) break;
        if (released) {
            WindowPlace place;
            shown.state.window_place(window, place);
            // Turns the screen position into inside coordinates. Clicks on the frame, outside the
            // window, or in the unused strip right of the last cell are ignored.
            int row = event.row - place.inside_top;
            int column = event.column - place.inside_left;
            if (row < 0 || row >= layout.rows || column < 0 || column >= layout.columns * layout.cell) continue;
            int index = (layout.first_row + row) * layout.columns + column / layout.cell;
            // A click on an empty cell at the end of the last row is ignored as well.
            if (index >= layout.count) continue;
            result = index;
            break;
        }
        int key = event.key;
        // The number of visible cells, used as the step for page keys.
        int page = layout.rows * layout.columns;
        if (key == KEY_ESC) break;
        if (key == KEY_RETURN) {
            result = current;
            break;
        }
        // Up and down step a whole row, because the texts run row by row.
        if (key == KEY_UP) next = current - layout.columns;
        else if (key == KEY_DOWN) next = current + layout.columns;
        else if (key == KEY_LEFT) next = current - 1;
        else if (key == KEY_RIGHT) next = current + 1;
        else if (key == KEY_HOME) next = 0;
        else if (key == KEY_END) next = layout.count - 1;
        else if (key == KEY_PGUP) next = current - page;
        else if (key == KEY_PGDN) next = current + page;
        else if (key > 32 && key < 256) {
            // A letter or digit moves to the next text that starts with it.
            int wanted = upper_ascii(key);
            // The search starts after the current text, wraps around, and ends on the current text
            // itself. Repeated presses therefore cycle through texts that share the first
            // character; if no text matches, next stays current. Any key code from 33 to 255 takes
            // this path.
            for (int k = 1; k <= layout.count; ++k) {
                int i = (current + k) % layout.count;
                const std::string& t = texts[static_cast<std::size_t>(i)];
                if (!t.empty() && upper_ascii(static_cast<int>(static_cast<unsigned char>(t[0]))) == wanted) {
                    next = i;
                    break;
                }
            }
        }
        // Up and down past an edge keep the current text, while page keys stop at the first or the
        // last text. With 7 texts in 3 columns and current 5, Down gives 8, so the selection stays
        // on 5. Left, Right, Home and End are only clamped below.
        if (key == KEY_UP || key == KEY_DOWN || key == KEY_PGUP || key == KEY_PGDN) {
            if (next < 0) next = key == KEY_PGUP ? 0 : current;
            if (next >= layout.count) next = key == KEY_PGDN ? layout.count - 1 : current;
        }
        next = std::clamp(next, 0, layout.count - 1);
        // Nothing moved, so nothing is redrawn.
        if (next == current) continue;
        int old_first = layout.first_row;
        int previous = current;
        current = next;
        scroll_to_current();
        // A scroll redraws the whole page; otherwise only the old and the new cell are repainted.
        if (layout.first_row != old_first) {
            draw_page(shown, layout, current, framed, inside_columns);
        } else {
            draw_cell(shown, layout, previous, false);
            draw_cell(shown, layout, current, true);
        }
    }
    // window_close closes the top window, so the list window is brought to the top first.
    kit.window_activate(window);
    kit.window_close();
    return result;
}

// ---- the file picker ---------------------------------------------------------------

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
    // "*.*" and "NAME.*" also match names without an extension, as on DOS.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos) {
        // Retries without the trailing ".*", so "*.*" matches "README" through "*", and "NAME.*"
        // matches "NAME".
        return dos_wildcard_match(pattern.substr(0, pattern.size() - 2), name);
    }
    // star remembers the last '*' seen and resume the name position it has covered up to. A
    // mismatch backtracks only to that last star.
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    auto same = [](char a, char b) { return same_ignoring_case(a, b); };
    while (n < name.size()) {
        // '?' takes exactly one name character; other characters compare ignoring case.
        if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], name[n])))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            // After a mismatch, the last star takes one more name character and the pattern
            // restarts just after it. For example, "*.TXT" against "A.B.TXT" first tries ".B.T",
            // then moves on until ".TXT" lines up.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Trailing stars match nothing, so "AB*" matches "AB".
    return p == pattern.size();
}

namespace {

struct Listing {
    std::vector<std::string> directories;  // without "."; ".." first when there is one
    std::vector<std::string> files;
};

// Compares the lower-case forms. Ties fall back to a plain comparison, so names that differ only
// in case still get a fixed order.
bool less_ignoring_case(const std::string& a, const std::string& b) {
    std::string la = lower_ascii(a), lb = lower_ascii(b);
    return la != lb ? la < lb : a < b;
}

bool list_directory(const std::string& directory, const std::string& wildcard, Listing& listing) {
    // An empty directory text lists the current directory.
    std::string host = host_path(directory.empty() ? std::string(".") : directory);
    DIR* dir = ::opendir(host.c_str());
    // pick_file reports this as an unreadable directory.
    if (!dir) return false;
    bool has_parent = false;
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        // "." is never listed; ".." is only noted here and added after sorting.
        if (name == ".") continue;
        struct stat info {};
        std::string full = host + (host.empty() || host.back() == '/' ? "" : "/") + name;
        // Entries that stat cannot read are left out. stat follows links, so a link to a directory
        // lists as a directory.
        if (::stat(full.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            if (name == "..") has_parent = true;
            else listing.directories.push_back(name);
        } else if (S_ISREG(info.st_mode) && dos_wildcard_match(wildcard, name)) {
            // Only regular files are filtered by the wildcard; directories are listed whatever the
            // wildcard.
            listing.files.push_back(name);
        }
    }
    ::closedir(dir);
    // Sorting happens before ".." is inserted, so ".." stays first.
    std::sort(listing.directories.begin(), listing.directories.end(), less_ignoring_case);
    std::sort(listing.files.begin(), listing.files.end(), less_ignoring_case);
    // The root has no parent to climb to.
    struct stat here {}, up {};
    // At the root, a directory and its ".." have the same device and inode, so ".." is not
    // offered.
    if (has_parent && ::stat(host.c_str(), &here) == 0 && ::stat((host + "/..").c_str(), &up) == 0 &&
        !(here.st_dev == up.st_dev && here.st_ino == up.st_ino)) {
        listing.directories.insert(listing.directories.begin(), "..");
    }
    return true;
}

// Both separators count, whichever one the picker shows.
bool is_separator(char c) { return c == '\\' || c == '/'; }

// The directory above a DOS-shaped directory text that ends in a separator.
std::string climb(const std::string& directory, char separator) {
    std::string d = directory;
    std::size_t end = d.size();
    while (end > 0 && is_separator(d[end - 1])) --end;
    // start walks back to the last separator or drive colon, so the range from start to end is the
    // last name in the path.
    std::size_t start = end;
    while (start > 0 && !is_separator(d[start - 1]) && d[start - 1] != ':') --start;
    std::string last = d.substr(start, end - start);
    // A last name that cannot be dropped gets ".." added instead: "" gives "..\", "..\" gives
    // "..\..\", and "C:" gives "C:..\".
    if (last.empty() || last == "." || last == "..") return d + ".." + separator;
    // "C:\GAMES\" drops "GAMES\" and gives "C:\".
    return d.substr(0, start);
}

}  // namespace

// Splits the pattern into a directory text and a wildcard, then loops: list the directory, let the
// user pick, and descend into a chosen directory or climb on "..". The loop ends when a file is
// chosen, the pick is cancelled, or a directory cannot be read.
FilePick pick_file(TextKit& kit, const PickList& list, const std::string& pattern) {
    // "C:\DATA\*.TXT" gives the directory "C:\DATA\" and the wildcard "*.TXT". A pattern with no
    // separator or colon gives an empty directory.
    std::size_t cut = pattern.find_last_of("\\/:");
    std::string directory = cut == std::string::npos ? std::string() : pattern.substr(0, cut + 1);
    std::string wildcard = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
    if (wildcard.empty()) wildcard = "*.*";
    // '/' is used only when the directory text has slashes and no backslashes; anything else,
    // including an empty directory, uses a backslash.
    char separator = directory.find('/') != std::string::npos && directory.find('\\') == std::string::npos ? '/' : '\\';
    int border = list.look.frame == FrameStyle::None ? 0 : 1;
    // The inside width of the list window, used to cut names and the title.
    int width = std::max(1, list.right - list.left + 1 - 2 * border);
    // The directory listed, shown as the title unless the caller sets one.
    std::string title;
    PickList directory_list = list;
    // A hook set by the caller is kept as it is. The hook captures title by reference, so each
    // time the list opens it writes the title set in that pass.
    if (!directory_list.on_open && border) {
        directory_list.on_open = [&kit, &title, colour = list.look.bold_colour] { kit.window_title(title, colour); };
    }

    bool first = true;
    for (;;) {
        Listing listing;
        if (!list_directory(directory, wildcard, listing)) return {FilePickOutcome::UnreadableDirectory, {}};
        bool only_parent = listing.directories.empty() || (listing.directories.size() == 1 && listing.directories[0] == "..");
        // Only the first directory can end the picker as empty; after moving, a listing holding
        // only ".." is still shown.
        if (first && listing.files.empty() && only_parent) return {FilePickOutcome::NothingToList, {}};
        first = false;
        // Names wider than the window are shown cut, marked with "~".
        std::vector<std::string> texts;
        auto shown = [&](std::string text) {
            // With a width of 10, "LONGFILENAME.TXT" shows as "LONGFILEN~".
            if (static_cast<int>(text.size()) > width) text = text.substr(0, static_cast<std::size_t>(width - 1)) + "~";
            return text;
        };
        // Directories come first, so any index below their count names a directory; each one is
        // shown with the separator added.
        for (const std::string& d : listing.directories) texts.push_back(shown(d + separator));
        for (const std::string& f : listing.files) texts.push_back(shown(f));
        title = " " + (directory.empty() ? std::string(".") + separator : directory) + " ";
        // A long title keeps its tail after " ...", ending at width - 2 characters. With a width
        // of 20, 4 + 14 = 18.
        if (static_cast<int>(title.size()) > width - 2) {
            title = " ..." + title.substr(title.size() - static_cast<std::size_t>(std::max(0, width - 6)));
        }
        int choice = pick_from_list(kit, directory_list, texts);
        if (choice == PICK_CANCELLED) return {FilePickOutcome::Cancelled, {}};
        auto index = static_cast<std::size_t>(choice);
        if (index < listing.directories.size()) {
            const std::string& d = listing.directories[index];
            // The new directory text keeps the same separator style, so later climbs and joins
            // stay consistent.
            directory = d == ".." ? climb(directory, separator) : directory + d + separator;
            continue;
        }
        // The result joins the directory text as built with the file name; it is relative when the
        // pattern had no directory.
        return {FilePickOutcome::Chosen, directory + listing.files[index - listing.directories.size()]};
    }
}

}  // namespace navora
