// Windows on the text screen: a stack of windows, each holding its own cells
// (frame and inside), painted over the background in stack order. The screen
// is recomposed after every change, so that closing or lowering a window
// always shows exactly what lies under it.
#include "textkit/text_windows.h"

#include <time.h>

#include <algorithm>
#include <new>
#include <vector>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "screen/graphics.h"
#include "screen/presenter.h"
#include "screen/snapshot.h"
#include "textkit/text_kit_internal.h"

namespace navora {

namespace {

// Frame characters of the PC character set: corners, horizontal, vertical.
struct FrameCharacters {
    std::uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
constexpr FrameCharacters SINGLE_FRAME{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr FrameCharacters DOUBLE_FRAME{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

// A monotonic clock, so the 50 ms limit on presenting is not thrown off when the wall clock
// changes.
long now_ms() {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// Draws into the window's own cells, not the screen. The edges are drawn first and the corners
// last, on top of them. open_window ensures a framed window is at least 3 by 3.
void draw_frame(KitWindow& w) {
    if (w.frame == FrameStyle::None) return;
    const FrameCharacters& f = w.frame == FrameStyle::Double ? DOUBLE_FRAME : SINGLE_FRAME;
    int h = w.height(), wd = w.width();
    for (int c = 1; c < wd - 1; ++c) {
        w.put(0, c, f.horizontal, w.frame_colour);
        w.put(h - 1, c, f.horizontal, w.frame_colour);
    }
    for (int r = 1; r < h - 1; ++r) {
        w.put(r, 0, f.vertical, w.frame_colour);
        w.put(r, wd - 1, f.vertical, w.frame_colour);
    }
    w.put(0, 0, f.top_left, w.frame_colour);
    w.put(0, wd - 1, f.top_right, w.frame_colour);
    w.put(h - 1, 0, f.bottom_left, w.frame_colour);
    w.put(h - 1, wd - 1, f.bottom_right, w.frame_colour);
}

// Blanks only the inside, leaving the frame, and puts the cursor at the inside's top left.
void clear_inside(KitWindow& w) {
    int b = w.border();
    for (int r = 0; r < w.inside_rows(); ++r) {
        for (int c = 0; c < w.inside_columns(); ++c) w.put(r + b, c + b, ' ', w.text_colour);
    }
    w.cursor_row = 0;
    w.cursor_column = 0;
}

// Moves each inside row up by one, leaving the frame untouched, and blanks the bottom inside row
// in the text colour.
void scroll_up(KitWindow& w) {
    int b = w.border();
    for (int r = 1; r < w.inside_rows(); ++r) {
        for (int c = 0; c < w.inside_columns(); ++c) {
            w.characters[w.at(r - 1 + b, c + b)] = w.characters[w.at(r + b, c + b)];
            w.attributes[w.at(r - 1 + b, c + b)] = w.attributes[w.at(r + b, c + b)];
        }
    }
    for (int c = 0; c < w.inside_columns(); ++c) w.put(w.inside_rows() - 1 + b, c + b, ' ', w.text_colour);
}

// The cursor is kept in inside coordinates. '\n' goes to the start of the next row and '\r' to the
// start of this row. Any other byte is written as a character code, wrapping at the right edge. A
// wrap scrolls only when the next character arrives, so text that fills the last row exactly
// leaves the cursor one past the right edge until more text comes.
void write_text(KitWindow& w, std::string_view text, std::uint8_t colour) {
    int b = w.border();
    for (char ch : text) {
        if (ch == '\n') {
            w.cursor_column = 0;
            ++w.cursor_row;
        } else if (ch == '\r') {
            w.cursor_column = 0;
            continue;
        } else {
            if (w.cursor_column >= w.inside_columns()) {
                w.cursor_column = 0;
                ++w.cursor_row;
            }
            if (w.cursor_row >= w.inside_rows()) {
                scroll_up(w);
                w.cursor_row = w.inside_rows() - 1;
            }
            w.put(w.cursor_row + b, w.cursor_column + b, static_cast<std::uint8_t>(ch), colour);
            ++w.cursor_column;
            continue;
        }
        // A newline on the last row scrolls at once.
        if (w.cursor_row >= w.inside_rows()) {
            scroll_up(w);
            w.cursor_row = w.inside_rows() - 1;
        }
    }
}

// Row and column are whole-window coordinates, frame included.
void write_in_frame(KitWindow& w, int row, int column, std::string_view text, std::uint8_t colour) {
    // Never over the corners.
    for (std::size_t i = 0; i < text.size(); ++i) {
        int c = column + static_cast<int>(i);
        if (c < 1 || c >= w.width() - 1) continue;
        w.put(row, c, static_cast<std::uint8_t>(text[i]), colour);
    }
}

}  // namespace

// ---- the state behind the kit ----------------------------------------------------------

KitWindow* KitState::find(WindowHandle handle) {
    // Returns null for a handle that is unknown or already closed.
    for (KitWindow& w : windows) {
        if (w.handle == handle) return &w;
    }
    return nullptr;
}

// Starts each time from the background and paints the windows in vector order, so later windows
// cover earlier ones. Cells that fall off the screen are skipped.
void KitState::compose() {
    screen = background;
    for (const KitWindow& w : windows) {
        for (int r = 0; r < w.height(); ++r) {
            int y = w.top + r;
            if (y < 0 || y >= TEXT_ROWS) continue;
            for (int c = 0; c < w.width(); ++c) {
                int x = w.left + c;
                if (x < 0 || x >= TEXT_COLUMNS) continue;
                screen.characters[y][x] = w.characters[w.at(r, c)];
                screen.attributes[y][x] = w.attributes[w.at(r, c)];
            }
        }
    }
}

// The time is stamped even when nothing is presented, so the throttle in changed counts from this
// call.
void KitState::present_now() {
    last_shown_ms = now_ms();
    if (!started || graphics_screen.open) return;
    TextCursor cursor;
    screen_cursor(cursor.row, cursor.column);
    cursor.visible = cursor_shown;
    presenter().present_text(screen, cursor);
}

void KitState::changed() {
    compose();
    // Changes closer together than 50 ms are composed but not presented. For example, edits 10 ms
    // apart show only the first one until a later change, show_now or a screen restore presents.
    if (now_ms() - last_shown_ms >= 50) present_now();
}

// Follows the active window's cursor. With no window open, it returns the last stored position.
void KitState::screen_cursor(int& row, int& column) {
    if (const KitWindow* w = active()) {
        // After text fills a row, cursor_column can equal inside_columns, so it is held on the
        // last column.
        int r = std::min(w->cursor_row, w->inside_rows() - 1);
        int c = std::min(w->cursor_column, w->inside_columns() - 1);
        cursor_row = std::clamp(w->top + w->border() + r, 0, TEXT_ROWS - 1);
        cursor_column = std::clamp(w->left + w->border() + c, 0, TEXT_COLUMNS - 1);
    }
    row = cursor_row;
    column = cursor_column;
}

bool KitState::window_place(WindowHandle handle, WindowPlace& place) {
    // NO_WINDOW asks for the active window.
    const KitWindow* w = handle == NO_WINDOW ? active() : find(handle);
    if (!w) return false;
    place.top = w->top;
    place.left = w->left;
    place.bottom = w->bottom;
    place.right = w->right;
    place.inside_top = w->top + w->border();
    place.inside_left = w->left + w->border();
    place.inside_rows = w->inside_rows();
    place.inside_columns = w->inside_columns();
    return true;
}

// Row and column are inside coordinates shifted by the border, with no range check of their own.
// The pick list uses this to write its scroll marks into the right frame column.
void KitState::put_cells(WindowHandle handle, int row, int column, std::string_view text, std::uint8_t colour) {
    KitWindow* w = find(handle);
    if (!w) return;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int c = column + static_cast<int>(i);
        w->put(row + w->border(), c + w->border(), static_cast<std::uint8_t>(text[i]), colour);
    }
    changed();
}

// ---- the screen ------------------------------------------------------------------------

TextKit::TextKit() : state_(std::make_unique<KitState>(*this)) {}

TextKit::~TextKit() {
    // Snapshots must not read a screen that is gone.
    if (shown_text_screen == &state_->screen) shown_text_screen = nullptr;
}

// Gives kit-internal code such as the pick lists access to the shared state.
KitState& kit_state(TextKit& kit) { return *kit.state_; }

const TextScreen& TextKit::screen() const { return state_->screen; }

// Presenting waits for the next change or show_now; this call only composes.
TextVideo TextKit::video_start() {
    state_->started = true;
    shown_text_screen = &state_->screen;
    set_bios_video_mode_byte(3);  // 80 x 25 colour text
    state_->compose();
    return TextVideo{};
}

// A second call, or a call before video_start, does nothing.
void TextKit::video_end() {
    if (!state_->started) return;
    state_->started = false;
    presenter().end_text();
}

// Only the background changes; open windows stay drawn on top of it.
void TextKit::clear_screen(std::uint8_t attribute) {
    for (int r = 0; r < TEXT_ROWS; ++r) {
        for (int c = 0; c < TEXT_COLUMNS; ++c) {
            state_->background.characters[r][c] = ' ';
            state_->background.attributes[r][c] = attribute;
        }
    }
    state_->changed();
}

// Reads the composed screen, so the colour may come from a window or from the background.
std::uint8_t TextKit::attribute_at_cursor() {
    int row = 0, column = 0;
    state_->screen_cursor(row, column);
    return state_->screen.attributes[row][column];
}

// Composes and presents at once, without the 50 ms throttle.
void TextKit::show_now() {
    state_->compose();
    state_->present_now();
}

void TextKit::watch_waits(std::function<void(const TextScreen&)> watcher) { state_->wait_watcher = std::move(watcher); }

// ---- windows ---------------------------------------------------------------------------

WindowHandle TextKit::open_window(int top, int left, int bottom, int right, FrameStyle frame,
                                  std::uint8_t frame_colour, std::uint8_t text_colour) {
    // The window must fit on the screen and keep at least one inside cell. For example, a framed
    // window from row 5 to row 6 has no inside rows and is refused.
    int border = frame == FrameStyle::None ? 0 : 1;
    if (top < 0 || left < 0 || bottom >= TEXT_ROWS || right >= TEXT_COLUMNS) return NO_WINDOW;
    if (bottom - top + 1 - 2 * border < 1 || right - left + 1 - 2 * border < 1) return NO_WINDOW;
    KitWindow w;
    w.top = top;
    w.left = left;
    w.bottom = bottom;
    w.right = right;
    w.frame = frame;
    w.frame_colour = frame_colour;
    w.text_colour = text_colour;
    // If allocating the cells fails, the result is NO_WINDOW and nothing is added to the stack.
    try {
        w.characters.assign(static_cast<std::size_t>(w.width() * w.height()), ' ');
        w.attributes.assign(static_cast<std::size_t>(w.width() * w.height()), text_colour);
        // Handles come from a counter that only increases.
        w.handle = state_->next_handle++;
        draw_frame(w);
        state_->windows.push_back(std::move(w));
    } catch (const std::bad_alloc&) {
        return NO_WINDOW;
    }
    state_->changed();
    // The new window is the last one, so it is painted on top.
    return state_->windows.back().handle;
}

void TextKit::window_title(std::string_view title, std::uint8_t colour) {
    KitWindow* w = state_->active();
    if (!w || w->frame == FrameStyle::None) return;
    // The title is cut to width - 2 and centred over the whole width. A 6-character title in a
    // 20-wide window starts at column 7.
    std::string_view text = title.substr(0, static_cast<std::size_t>(std::max(0, w->width() - 2)));
    int column = (w->width() - static_cast<int>(text.size())) / 2;
    write_in_frame(*w, 0, column, text, colour);
    state_->changed();
}

// offset counts from the window's left edge; write_in_frame skips the corners.
void TextKit::window_caption(std::string_view text, int offset, std::uint8_t colour) {
    KitWindow* w = state_->active();
    if (!w || w->frame == FrameStyle::None) return;
    write_in_frame(*w, w->height() - 1, offset, text, colour);
    state_->changed();
}

// Clamped to the inside, so later writes start within the window.
void TextKit::window_goto(int row, int column) {
    KitWindow* w = state_->active();
    if (!w) return;
    w->cursor_row = std::clamp(row, 0, w->inside_rows() - 1);
    w->cursor_column = std::clamp(column, 0, w->inside_columns() - 1);
    state_->changed();
}

// Without a window, the cursor reads 0 and the inside sizes read as the whole screen.
int TextKit::window_cursor_row() { return state_->active() ? state_->active()->cursor_row : 0; }
int TextKit::window_cursor_column() { return state_->active() ? state_->active()->cursor_column : 0; }
int TextKit::window_inside_rows() { return state_->active() ? state_->active()->inside_rows() : TEXT_ROWS; }
int TextKit::window_inside_columns() { return state_->active() ? state_->active()->inside_columns() : TEXT_COLUMNS; }

void TextKit::window_write(std::string_view text) {
    // Writes in the window's current text colour.
    if (KitWindow* w = state_->active()) window_write(text, w->text_colour);
}

void TextKit::window_write(std::string_view text, std::uint8_t colour) {
    KitWindow* w = state_->active();
    if (!w) return;
    write_text(*w, text, colour);
    state_->changed();
}

// Clipped to the inside row; the cursor does not move.
void TextKit::window_write_at(int row, int column, std::string_view text, std::uint8_t colour) {
    KitWindow* w = state_->active();
    if (!w || row < 0 || row >= w->inside_rows()) return;
    int b = w->border();
    for (std::size_t i = 0; i < text.size(); ++i) {
        int c = column + static_cast<int>(i);
        if (c < 0 || c >= w->inside_columns()) continue;
        w->put(row + b, c + b, static_cast<std::uint8_t>(text[i]), colour);
    }
    state_->changed();
}

// With a width of 40, a 10-character text starts at column 15. A 50-character text gives -5, so
// the first 5 characters are dropped and 40 are kept.
void TextKit::window_write_centred(int row, std::string_view text, std::uint8_t colour) {
    int width = window_inside_columns();
    int column = (width - static_cast<int>(text.size())) / 2;
    if (column < 0) {
        text = text.substr(static_cast<std::size_t>(-column), static_cast<std::size_t>(width));
        column = 0;
    }
    window_write_at(row, column, text, colour);
}

// Changes colours only, clipped to the inside; the characters stay.
void TextKit::window_paint(int row, int column, int width, std::uint8_t colour) {
    KitWindow* w = state_->active();
    if (!w || row < 0 || row >= w->inside_rows()) return;
    int b = w->border();
    for (int c = std::max(0, column); c < std::min(column + width, w->inside_columns()); ++c) {
        w->attributes[w->at(row + b, c + b)] = colour;
    }
    state_->changed();
}

void TextKit::window_clear() {
    KitWindow* w = state_->active();
    if (!w) return;
    clear_inside(*w);
    state_->changed();
}

// Clears from the cursor to the row's end in the text colour; the cursor stays.
void TextKit::window_clear_to_end_of_row() {
    KitWindow* w = state_->active();
    if (!w) return;
    int b = w->border();
    for (int c = w->cursor_column; c < w->inside_columns(); ++c) w->put(w->cursor_row + b, c + b, ' ', w->text_colour);
    state_->changed();
}

// Only later writes and clears use it, so no redraw is needed.
void TextKit::window_set_text_colour(std::uint8_t colour) {
    if (KitWindow* w = state_->active()) w->text_colour = colour;
}

std::uint8_t TextKit::window_text_colour() { return state_->active() ? state_->active()->text_colour : 0x07; }

WindowHandle TextKit::active_window() { return state_->active() ? state_->active()->handle : NO_WINDOW; }

// Moves the window to the end of the vector, which compose paints last; the other windows keep
// their order. The window is moved out before the erase because erase invalidates w.
bool TextKit::window_activate(WindowHandle handle) {
    std::vector<KitWindow>& windows = state_->windows;
    KitWindow* w = state_->find(handle);
    if (!w) return false;
    if (w != state_->active()) {
        KitWindow moved = std::move(*w);
        windows.erase(windows.begin() + (w - windows.data()));
        windows.push_back(std::move(moved));
        state_->changed();
    }
    // A window that holds a help category brings it back when activated.
    if (windows.back().has_help) state_->help_category = windows.back().help;
    return true;
}

// Closes the last window in the stack, not one chosen by handle.
void TextKit::window_close() {
    if (state_->windows.empty()) return;
    state_->windows.pop_back();
    if (const KitWindow* w = state_->active(); w && w->has_help) state_->help_category = w->help;
    state_->changed();
}

int TextKit::open_window_count() { return static_cast<int>(state_->windows.size()); }

// ---- help categories -----------------------------------------------------------------

std::uint16_t TextKit::help_category() const { return state_->help_category; }

// Also stored with the active window, so the category returns when that window is reactivated or
// when a window above it closes.
void TextKit::set_help_category(std::uint16_t category) {
    state_->help_category = category;
    if (KitWindow* w = state_->active()) {
        w->help = category;
        w->has_help = true;
    }
}

// Unlike set_help_category, it leaves the windows' stored categories unchanged.
void TextKit::restore_help_category(std::uint16_t category) { state_->help_category = category; }

// ---- the cursor, screen copies -------------------------------------------------------

void TextKit::cursor_hide() {
    // changed presents the new cursor state along with the screen.
    state_->cursor_shown = false;
    state_->changed();
}

void TextKit::cursor_restore() {
    state_->cursor_shown = true;
    state_->changed();
}

bool TextKit::cursor_visible() const { return state_->cursor_shown; }

// A copy of the composed screen and the cursor state; null if allocation fails.
std::unique_ptr<SavedTextScreen> TextKit::save_screen() {
    state_->compose();
    std::unique_ptr<SavedTextScreen> copy(new (std::nothrow) SavedTextScreen);
    if (!copy) return nullptr;
    copy->cells = state_->screen;
    copy->cursor_visible = state_->cursor_shown;
    return copy;
}

// Composes first and then overwrites the screen with the copy, so the copy is what gets presented.
// The next change composes again from the windows.
void TextKit::restore_screen(const SavedTextScreen& saved) {
    state_->cursor_shown = saved.cursor_visible;
    state_->compose();
    // The windows normally stand as they stood when the copy was taken; what
    // the copy holds is what the screen shows until the next change.
    state_->screen = saved.cells;
    state_->present_now();
}

// ---- the bell --------------------------------------------------------------------------

void TextKit::beep() {
    // The count rises even before video starts. The bell goes to the presenter once started, and
    // to the console otherwise.
    ++state_->beep_count;
    if (state_->started) presenter().beep();
    else console_bell();
}

int TextKit::beep_count() const { return state_->beep_count; }

}  // namespace navora
