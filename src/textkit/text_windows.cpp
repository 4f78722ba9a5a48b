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
#include "screen/graphics.h"
#include "platform/keyboard.h"
#include "screen/presenter.h"
#include "textkit/text_kit_internal.h"

namespace navora {

TextScreen text_screen;
int text_beep_count = 0;
std::uint16_t help_category = 0;

namespace {

// Frame characters of the PC character set: corners, horizontal, vertical.
struct FrameCharacters {
    std::uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
constexpr FrameCharacters SINGLE_FRAME{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr FrameCharacters DOUBLE_FRAME{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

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

std::vector<KitWindow> windows;  // the stack; the active window is the last
TextScreen background;
WindowHandle next_handle = 0;
bool cursor_shown = true;  // as at program start on the PC
bool started = false;
long last_shown_ms = -1000;

KitWindow* active() { return windows.empty() ? nullptr : &windows.back(); }

long now_ms() {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

void compose() {
    text_screen = background;
    for (const KitWindow& w : windows) {
        for (int r = 0; r < w.height(); ++r) {
            int y = w.top + r;
            if (y < 0 || y >= TEXT_ROWS) continue;
            for (int c = 0; c < w.width(); ++c) {
                int x = w.left + c;
                if (x < 0 || x >= TEXT_COLUMNS) continue;
                text_screen.characters[y][x] = w.characters[w.at(r, c)];
                text_screen.attributes[y][x] = w.attributes[w.at(r, c)];
            }
        }
    }
}

void present_now() {
    last_shown_ms = now_ms();
    if (!started || graphics_screen.open) return;
    TextCursor cursor;
    screen_cursor(cursor.row, cursor.column);
    cursor.visible = cursor_shown;
    presenter().present_text(text_screen, cursor);
}

// After every change: the screen is recomposed at once (tests and snapshots
// read it); a display is updated at most every 50 ms between waits, and
// always before a wait.
void changed() {
    compose();
    if (now_ms() - last_shown_ms >= 50) present_now();
}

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

void clear_inside(KitWindow& w) {
    int b = w.border();
    for (int r = 0; r < w.inside_rows(); ++r) {
        for (int c = 0; c < w.inside_columns(); ++c) w.put(r + b, c + b, ' ', w.text_colour);
    }
    w.cursor_row = 0;
    w.cursor_column = 0;
}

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
        if (w.cursor_row >= w.inside_rows()) {
            scroll_up(w);
            w.cursor_row = w.inside_rows() - 1;
        }
    }
}

void write_in_frame(KitWindow& w, int row, int column, std::string_view text, std::uint8_t colour) {
    // Never over the corners.
    for (std::size_t i = 0; i < text.size(); ++i) {
        int c = column + static_cast<int>(i);
        if (c < 1 || c >= w.width() - 1) continue;
        w.put(row, c, static_cast<std::uint8_t>(text[i]), colour);
    }
}

KitWindow* find(WindowHandle handle) {
    for (KitWindow& w : windows) {
        if (w.handle == handle) return &w;
    }
    return nullptr;
}

}  // namespace

// ---- the screen ------------------------------------------------------------------------

TextVideo text_video_start() {
    started = true;
    shown_text_screen = &text_screen;
    set_bios_video_mode_byte(3);  // 80 x 25 colour text
    compose();
    return TextVideo{};
}

void text_video_end() {
    if (!started) return;
    started = false;
    presenter().end_text();
}

void clear_text_screen(std::uint8_t attribute) {
    for (int r = 0; r < TEXT_ROWS; ++r) {
        for (int c = 0; c < TEXT_COLUMNS; ++c) {
            background.characters[r][c] = ' ';
            background.attributes[r][c] = attribute;
        }
    }
    changed();
}

std::uint8_t attribute_at_cursor() {
    int row = 0, column = 0;
    screen_cursor(row, column);
    return text_screen.attributes[row][column];
}

void text_show_now() {
    compose();
    present_now();
}

void screen_cursor(int& row, int& column) {
    static int last_row = 0, last_column = 0;
    if (const KitWindow* w = active()) {
        int r = std::min(w->cursor_row, w->inside_rows() - 1);
        int c = std::min(w->cursor_column, w->inside_columns() - 1);
        last_row = std::clamp(w->top + w->border() + r, 0, TEXT_ROWS - 1);
        last_column = std::clamp(w->left + w->border() + c, 0, TEXT_COLUMNS - 1);
    }
    row = last_row;
    column = last_column;
}

// ---- windows ---------------------------------------------------------------------------

WindowHandle open_window(int top, int left, int bottom, int right, FrameStyle frame, std::uint8_t frame_colour,
                         std::uint8_t text_colour) {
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
    try {
        w.characters.assign(static_cast<std::size_t>(w.width() * w.height()), ' ');
        w.attributes.assign(static_cast<std::size_t>(w.width() * w.height()), text_colour);
        w.handle = next_handle++;
        draw_frame(w);
        windows.push_back(std::move(w));
    } catch (const std::bad_alloc&) {
        return NO_WINDOW;
    }
    changed();
    return windows.back().handle;
}

void window_title(std::string_view title, std::uint8_t colour) {
    KitWindow* w = active();
    if (!w || w->frame == FrameStyle::None) return;
    std::string_view text = title.substr(0, static_cast<std::size_t>(std::max(0, w->width() - 2)));
    int column = (w->width() - static_cast<int>(text.size())) / 2;
    write_in_frame(*w, 0, column, text, colour);
    changed();
}

void window_caption(std::string_view text, int offset, std::uint8_t colour) {
    KitWindow* w = active();
    if (!w || w->frame == FrameStyle::None) return;
    write_in_frame(*w, w->height() - 1, offset, text, colour);
    changed();
}

void window_goto(int row, int column) {
    KitWindow* w = active();
    if (!w) return;
    w->cursor_row = std::clamp(row, 0, w->inside_rows() - 1);
    w->cursor_column = std::clamp(column, 0, w->inside_columns() - 1);
    changed();
}

int window_cursor_row() { return active() ? active()->cursor_row : 0; }
int window_cursor_column() { return active() ? active()->cursor_column : 0; }
int window_inside_rows() { return active() ? active()->inside_rows() : TEXT_ROWS; }
int window_inside_columns() { return active() ? active()->inside_columns() : TEXT_COLUMNS; }

void window_write(std::string_view text) {
    if (KitWindow* w = active()) window_write(text, w->text_colour);
}

void window_write(std::string_view text, std::uint8_t colour) {
    KitWindow* w = active();
    if (!w) return;
    write_text(*w, text, colour);
    changed();
}

void window_write_at(int row, int column, std::string_view text, std::uint8_t colour) {
    KitWindow* w = active();
    if (!w || row < 0 || row >= w->inside_rows()) return;
    int b = w->border();
    for (std::size_t i = 0; i < text.size(); ++i) {
        int c = column + static_cast<int>(i);
        if (c < 0 || c >= w->inside_columns()) continue;
        w->put(row + b, c + b, static_cast<std::uint8_t>(text[i]), colour);
    }
    changed();
}

void window_write_centred(int row, std::string_view text, std::uint8_t colour) {
    int width = window_inside_columns();
    int column = (width - static_cast<int>(text.size())) / 2;
    if (column < 0) {
        text = text.substr(static_cast<std::size_t>(-column), static_cast<std::size_t>(width));
        column = 0;
    }
    window_write_at(row, column, text, colour);
}

void window_paint(int row, int column, int width, std::uint8_t colour) {
    KitWindow* w = active();
    if (!w || row < 0 || row >= w->inside_rows()) return;
    int b = w->border();
    for (int c = std::max(0, column); c < std::min(column + width, w->inside_columns()); ++c) {
        w->attributes[w->at(row + b, c + b)] = colour;
    }
    changed();
}

void window_put_cell(int row, int column, std::uint8_t character, std::uint8_t colour) {
    KitWindow* w = active();
    if (!w || row < 0 || column < 0 || row >= w->inside_rows() || column >= w->inside_columns()) return;
    w->put(row + w->border(), column + w->border(), character, colour);
    changed();
}

void put_cells(WindowHandle handle, int row, int column, std::string_view text, std::uint8_t colour) {
    KitWindow* w = find(handle);
    if (!w) return;
    for (std::size_t i = 0; i < text.size(); ++i) {
        w->put(row + w->border(), column + static_cast<int>(i) + w->border(), static_cast<std::uint8_t>(text[i]), colour);
    }
    changed();
}

void window_clear() {
    KitWindow* w = active();
    if (!w) return;
    clear_inside(*w);
    changed();
}

void window_clear_to_end_of_row() {
    KitWindow* w = active();
    if (!w) return;
    int b = w->border();
    for (int c = w->cursor_column; c < w->inside_columns(); ++c) w->put(w->cursor_row + b, c + b, ' ', w->text_colour);
    changed();
}

void window_set_text_colour(std::uint8_t colour) {
    if (KitWindow* w = active()) w->text_colour = colour;
}

std::uint8_t window_text_colour() { return active() ? active()->text_colour : 0x07; }

WindowHandle active_window() { return active() ? active()->handle : NO_WINDOW; }

bool window_activate(WindowHandle handle) {
    KitWindow* w = find(handle);
    if (!w) return false;
    if (w != active()) {
        KitWindow moved = std::move(*w);
        windows.erase(windows.begin() + (w - windows.data()));
        windows.push_back(std::move(moved));
        changed();
    }
    if (windows.back().has_help) help_category = windows.back().help;
    return true;
}

void window_close() {
    if (windows.empty()) return;
    windows.pop_back();
    if (const KitWindow* w = active(); w && w->has_help) help_category = w->help;
    changed();
}

int open_window_count() { return static_cast<int>(windows.size()); }

bool window_place(WindowHandle handle, WindowPlace& place) {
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

// ---- help categories -----------------------------------------------------------------

void set_help_category(std::uint16_t category) {
    help_category = category;
    if (KitWindow* w = active()) {
        w->help = category;
        w->has_help = true;
    }
}

// ---- the cursor, screen copies -------------------------------------------------------

void text_cursor_hide() {
    cursor_shown = false;
    changed();
}

void text_cursor_restore() {
    cursor_shown = true;
    changed();
}

bool text_cursor_visible() { return cursor_shown; }

std::unique_ptr<SavedTextScreen> save_text_screen() {
    compose();
    std::unique_ptr<SavedTextScreen> copy(new (std::nothrow) SavedTextScreen);
    if (!copy) return nullptr;
    copy->cells = text_screen;
    copy->cursor_visible = cursor_shown;
    return copy;
}

void restore_text_screen(const SavedTextScreen& saved) {
    cursor_shown = saved.cursor_visible;
    compose();
    // The windows normally stand as they stood when the copy was taken; what
    // the copy holds is what the screen shows until the next change.
    text_screen = saved.cells;
    present_now();
}

// ---- the bell --------------------------------------------------------------------------

void text_beep() {
    ++text_beep_count;
    if (started) presenter().beep();
    else console_bell();
}

}  // namespace navora
