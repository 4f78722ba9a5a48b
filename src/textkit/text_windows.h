// The text-window kit: bordered windows on the 80 x 25 text screen, the error
// box, single-line input, keys (global keys, help categories), the text
// cursor, screen save and restore, the mouse in text mode and video start-up.
// Menus, pick lists and the file picker are in text_menus.h.
//
// The screen lives here, in core (`text_screen`, the TextScreen of snapshot.h:
// PC characters and attributes); presenters copy it out. Windows form a stack:
// the active window is the top one, each keeps its own cells, and the screen
// is the cleared background with the windows painted over it in stack order,
// so closing a window shows exactly what lies under it. Reactivating a window
// brings it to the top.
//
// Positions are 0-based: screen rows 0-24 and columns 0-79 for window corners
// (the frame included), window rows and columns counted inside the frame for
// everything written into a window. Colours are PC attributes (foreground in
// the low 4 bits, background in the high 4 bits).
//
//     text_video_start();
//     clear_text_screen(0x03);
//     WindowHandle w = open_window(8, 8, 16, 72, FrameStyle::Single, 0x01, 0x03);
//     window_title(" Current Settings ", 0x0B);
//     window_goto(1, 1);
//     window_write("Default Dir:      C:\\ACAD\\");
//     ...
//     window_activate(w);  // later: on top again, its cells as they were
//     window_close();      // the active window; what lay under it comes back
//
// Every wait for a key of the kit (menus, pick lists, the file picker, input,
// the error box) shows the screen first (the terminal or the window; headless,
// a snapshot with NAVORA_SNAPSHOT), and runs global keys and the function keys
// of the running menus (text_menus.h) in place, as a resident keyboard hook
// would. A used-up key script is Ctrl-Break, as everywhere.
//
// The mouse in text mode reports positions on the driver's 640 x 200 virtual
// screen of 8 x 8 cells, as the DOS driver did: a key-script token MouseL@X,Y
// clicks the cell of column X / 8 and row Y / 8 (MouseL@84,36 is column 10,
// row 4).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "screen/snapshot.h"

namespace navora {

// ---- the screen and video start-up ---------------------------------------------------

// The screen as shown: the background with every open window painted over it.
extern TextScreen text_screen;

struct TextVideo {
    bool colour = true;  // colour adapter (not monochrome)
    int rows = TEXT_ROWS;
    int columns = TEXT_COLUMNS;
};

// Detects the text screen and makes the kit's screen the one that presenters
// and snapshots show.
TextVideo text_video_start();

// Clears the background (the area under every window) in an attribute.
void clear_text_screen(std::uint8_t attribute);

// The attribute of the screen cell under the text cursor.
std::uint8_t attribute_at_cursor();

// Shows the screen now (the kit also does this before every wait); for
// progress texts written during long work.
void text_show_now();

// Gives the terminal back (normal screen, modes as they were) before the
// program writes its last lines; harmless when the screen was never shown.
void text_video_end();

// ---- windows ---------------------------------------------------------------------------

enum class FrameStyle : std::uint8_t { None, Single, Double };

using WindowHandle = int;
constexpr WindowHandle NO_WINDOW = -1;

// Opens a window at the given corners (frame included) on top of the others and
// makes it active, its inside cleared in the text colour and its cursor at
// (0, 0). NO_WINDOW when the corners are off the screen or leave no inside.
WindowHandle open_window(int top, int left, int bottom, int right, FrameStyle frame, std::uint8_t frame_colour,
                         std::uint8_t text_colour);

// A title centred in the top frame, and a caption written into the bottom
// frame `offset` columns from its left corner (active window). Without a
// frame, nothing is written.
void window_title(std::string_view title, std::uint8_t colour);
void window_caption(std::string_view text, int offset, std::uint8_t colour);

// The cursor of the active window, inside its frame.
void window_goto(int row, int column);
int window_cursor_row();
int window_cursor_column();
int window_inside_rows();
int window_inside_columns();

// Writes at the cursor, which moves on; "\n" goes to column 0 of the next row.
// Text that reaches the right edge continues on the next row; below the last
// row the inside scrolls up. PC characters, one byte each.
void window_write(std::string_view text);
void window_write(std::string_view text, std::uint8_t colour);
// Writes at a place without moving the cursor; cut at the right edge.
void window_write_at(int row, int column, std::string_view text, std::uint8_t colour);
// Writes centred on a row without moving the cursor.
void window_write_centred(int row, std::string_view text, std::uint8_t colour);
// The attribute of a whole row's cells from a column on (the text stays).
void window_paint(int row, int column, int width, std::uint8_t colour);

void window_clear();                   // the inside, in the text colour; cursor to (0, 0)
void window_clear_to_end_of_row();     // from the cursor to the right edge
void window_set_text_colour(std::uint8_t colour);
std::uint8_t window_text_colour();

WindowHandle active_window();
// Brings an open window to the top and makes it active; false for a handle
// that is not open.
bool window_activate(WindowHandle window);
// Closes the active window; the window below becomes active (its help category
// made current when it carries one). Harmless when none is open.
void window_close();
int open_window_count();

// ---- the error box -------------------------------------------------------------------

// A small box titled "[ Error ]" near the text cursor, the message in the
// error colours (long messages wrap), a beep; waits for any key, closes, and
// puts the cursor back. Function keys and global keys do nothing here.
void error_box(std::string_view message);

constexpr std::uint8_t ERROR_FRAME_COLOUR = 0x4E;  // yellow on red
constexpr std::uint8_t ERROR_TEXT_COLOUR = 0x4F;   // white on red

// ---- keys ------------------------------------------------------------------------------

// Waits for a key (BIOS code) in the kit's way: the screen is shown first,
// global keys and the function keys of running menus run their routines in
// place and the wait goes on.
int text_read_key();

// Throws away keys typed ahead.
void discard_pending_keys();

// The bell.
void text_beep();

// Global keys: pressed during any wait of text_read_key, they run a routine.
// Registering a key again replaces its routine. False when it cannot be
// registered.
bool register_global_key(int key, void (*routine)());
// A temporary global key: it ends the running menu as if Escape had been
// pressed, and then arrives itself as the next key read (help pages: PgUp,
// PgDn, Esc).
bool register_menu_closing_key(int key);
void discard_global_key(int key);
// Puts the whole set aside (the function keys of the running menus too), so
// that none works until restore_global_keys; keys registered in between are
// dropped by the restore. Suspensions nest.
void suspend_global_keys();
void restore_global_keys();

// ---- help categories ---------------------------------------------------------------

// The current help category (0: none). Menus set it from the highlighted item.
extern std::uint16_t help_category;

// Sets the current help category and records it as the active window's own:
// when a window closes and the one becoming active carries a category, that
// category becomes current again.
void set_help_category(std::uint16_t category);

// ---- input -------------------------------------------------------------------------

// Reads a line at the cursor of the active window: up to `max_length`
// characters, printable ones only, Backspace removes the last one, Enter
// accepts (true), Escape cancels (false, `text` unchanged). `text` is the
// starting content. A field wider than the room left on the row scrolls.
bool input_line(std::string& text, int max_length);

// Y or N from the keyboard inside the active window: Y, y, N and n answer and
// are echoed in upper case at the cursor; other keys beep.
bool ask_yes_no_window();

// ---- the text cursor -------------------------------------------------------------

// The blinking cursor stands at the active window's cursor when shown.
void text_cursor_hide();
void text_cursor_restore();  // shown again, in the shape it had
bool text_cursor_visible();

// ---- screen save and restore -------------------------------------------------------

struct SavedTextScreen {
    TextScreen cells;
    bool cursor_visible = false;
};

// A copy of the whole screen; null when there is no memory for it.
std::unique_ptr<SavedTextScreen> save_text_screen();
// Puts a copy back on the screen as it was (the windows stay as they are).
void restore_text_screen(const SavedTextScreen& saved);

// ---- the mouse in text mode -----------------------------------------------------------

// Resets the mouse driver for the text screen; false when there is no mouse.
bool text_mouse_init();
// Lets menus and pick lists take mouse clicks (a left click selects, a right
// click is Escape).
void text_mouse_enable(bool on);
void text_mouse_show();
void text_mouse_hide();
bool text_mouse_shown();

}  // namespace navora
