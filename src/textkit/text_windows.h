// The text-window kit: bordered windows on the 80 x 25 text screen, the error
// box, single-line input, keys (global keys, help categories), the text
// cursor, screen save and restore, the mouse in text mode and video start-up.
// Menus, pick lists and the file picker are in text_menus.h.
//
// One TextKit object holds all of it: the screen (PC characters and
// attributes, which presenters copy out), the window stack, the global keys,
// the help category. Whoever runs the text screen owns the kit and hands it
// to the code that draws on it. Windows form a stack: the active window is the
// top one, each keeps its own cells, and the screen is the cleared background
// with the windows painted over it in stack order, so closing a window shows
// exactly what lies under it. Reactivating a window brings it to the top.
//
// Positions are 0-based: screen rows 0-24 and columns 0-79 for window corners
// (the frame included), window rows and columns counted inside the frame for
// everything written into a window. Colours are PC attributes (foreground in
// the low 4 bits, background in the high 4 bits).
//
//     TextKit kit;
//     kit.video_start();
//     kit.clear_screen(0x03);
//     WindowHandle w = kit.open_window(8, 8, 16, 72, FrameStyle::Single, 0x01, 0x03);
//     kit.window_title(" Current Settings ", 0x0B);
//     kit.window_goto(1, 1);
//     kit.window_write("Default Dir:      C:\\ACAD\\");
//     ...
//     kit.window_activate(w);  // later: on top again, its cells as they were
//     kit.window_close();      // the active window; what lay under it comes back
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
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "screen/text_screen.h"

namespace navora {

struct TextVideo {
    bool colour = true;  // colour adapter (not monochrome)
    int rows = TEXT_ROWS;
    int columns = TEXT_COLUMNS;
};

enum class FrameStyle : std::uint8_t { None, Single, Double };

using WindowHandle = int;
constexpr WindowHandle NO_WINDOW = -1;

// How a window, a menu or a pick list looks: its frame and its colours.
struct WindowLook {
    FrameStyle frame = FrameStyle::Single;
    std::uint8_t frame_colour = 0x01;
    std::uint8_t text_colour = 0x03;      // the inside and what is written there
    std::uint8_t bold_colour = 0x0B;      // selection letters, scroll marks
    std::uint8_t disabled_colour = 0x01;  // menu items that cannot be chosen
    std::uint8_t bar_colour = 0x30;       // the selection bar
};

constexpr std::uint8_t ERROR_FRAME_COLOUR = 0x4E;  // yellow on red
constexpr std::uint8_t ERROR_TEXT_COLOUR = 0x4F;   // white on red

// One thing the user did while the kit waited.
struct TextEvent {
    enum class Kind : std::uint8_t { Key, MouseMove, MouseRelease };
    Kind kind = Kind::Key;
    int key = 0;               // Key: the BIOS code
    bool closes_menu = false;  // Key: a menu-closing key pressed while a menu runs
    int button = 0;            // MouseRelease: LEFT_BUTTON or RIGHT_BUTTON (platform/keyboard.h)
    int row = 0;               // mouse events: the screen cell
    int column = 0;
};

// What a wait takes: keys only, untouched (global keys and function keys are
// keys like any other); keys, with global keys and function keys running their
// routines; or those and the mouse (when enabled).
enum class Listen : std::uint8_t { PlainKeys, Keys, KeysAndMouse };

struct SavedTextScreen {
    TextScreen cells;
    bool cursor_visible = false;
};

struct KitState;

class TextKit {
   public:
    TextKit();
    ~TextKit();
    TextKit(const TextKit&) = delete;
    TextKit& operator=(const TextKit&) = delete;

    // ---- the screen and video start-up -------------------------------------------------

    // The screen as shown: the background with every open window painted over it.
    const TextScreen& screen() const;

    // Detects the text screen and makes the kit's screen the one that
    // presenters and snapshots show.
    TextVideo video_start();

    // Gives the terminal back (normal screen, modes as they were) before the
    // program writes its last lines; harmless when the screen was never shown.
    void video_end();

    // Clears the background (the area under every window) in an attribute.
    void clear_screen(std::uint8_t attribute);

    // The attribute of the screen cell under the text cursor.
    std::uint8_t attribute_at_cursor();

    // Shows the screen now (the kit also does this before every wait); for
    // progress texts written during long work.
    void show_now();

    // Called at every wait with the screen as shown (tests).
    void watch_waits(std::function<void(const TextScreen&)> watcher);

    // ---- windows -----------------------------------------------------------------------

    // Opens a window at the given corners (frame included) on top of the
    // others and makes it active, its inside cleared in the text colour and
    // its cursor at (0, 0). NO_WINDOW when the corners are off the screen or
    // leave no inside.
    WindowHandle open_window(int top, int left, int bottom, int right, FrameStyle frame, std::uint8_t frame_colour,
                             std::uint8_t text_colour);
    WindowHandle open_window(int top, int left, int bottom, int right, const WindowLook& look) {
        return open_window(top, left, bottom, right, look.frame, look.frame_colour, look.text_colour);
    }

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

    // Writes at the cursor, which moves on; "\n" goes to column 0 of the next
    // row. Text that reaches the right edge continues on the next row; below
    // the last row the inside scrolls up. PC characters, one byte each.
    void window_write(std::string_view text);
    void window_write(std::string_view text, std::uint8_t colour);
    // Writes at a place without moving the cursor; cut at the right edge.
    void window_write_at(int row, int column, std::string_view text, std::uint8_t colour);
    // Writes centred on a row without moving the cursor.
    void window_write_centred(int row, std::string_view text, std::uint8_t colour);
    // The attribute of a whole row's cells from a column on (the text stays).
    void window_paint(int row, int column, int width, std::uint8_t colour);

    void window_clear();                // the inside, in the text colour; cursor to (0, 0)
    void window_clear_to_end_of_row();  // from the cursor to the right edge
    void window_set_text_colour(std::uint8_t colour);
    std::uint8_t window_text_colour();

    WindowHandle active_window();
    // Brings an open window to the top and makes it active; false for a
    // handle that is not open.
    bool window_activate(WindowHandle window);
    // Closes the active window; the window below becomes active (its help
    // category made current when it carries one). Harmless when none is open.
    void window_close();
    int open_window_count();

    // ---- the error box -----------------------------------------------------------------

    // A small box titled "[ Error ]" near the text cursor, the message in the
    // error colours (long messages wrap), a beep; waits for any key, closes,
    // and puts the cursor back. Function keys and global keys do nothing here.
    void error_box(std::string_view message);

    // ---- keys and the mouse ------------------------------------------------------------

    // Waits for the next event the way `listen` says; the screen is shown
    // first. Global keys that ran their routines are not events.
    TextEvent read_event(Listen listen);

    // Waits for a key (BIOS code) in the kit's way: global keys and the
    // function keys of running menus run their routines in place and the
    // wait goes on.
    int read_key();

    // Throws away keys typed ahead.
    void discard_pending_keys();

    // The bell, and how often it rang (tests count them).
    void beep();
    int beep_count() const;

    // Global keys: pressed during any wait of read_key, they run a routine.
    // Registering a key again replaces its routine. False when it cannot be
    // registered.
    bool register_global_key(int key, std::function<void()> routine);
    // A temporary global key: it ends the running menu as if Escape had been
    // pressed, and then arrives itself as the next key read (help pages: PgUp,
    // PgDn, Esc).
    bool register_menu_closing_key(int key);
    void discard_global_key(int key);
    // Puts the whole set aside (the function keys of the running menus too),
    // so that none works until restore_global_keys; keys registered in between
    // are dropped by the restore. Suspensions nest.
    void suspend_global_keys();
    void restore_global_keys();

    // Resets the mouse driver for the text screen; false when there is no mouse.
    bool mouse_init();
    // Lets menus and pick lists take the mouse (a left click selects, a right
    // click is Escape).
    void mouse_enable(bool on);
    void mouse_show();
    void mouse_hide();
    bool mouse_shown() const;

    // ---- help categories ---------------------------------------------------------------

    // The current help category (0: none). Menus set it from the highlighted item.
    std::uint16_t help_category() const;

    // Sets the current help category and records it as the active window's
    // own: when a window closes and the one becoming active carries a
    // category, that category becomes current again.
    void set_help_category(std::uint16_t category);
    // Makes a category current again without recording it in any window.
    void restore_help_category(std::uint16_t category);

    // ---- input -------------------------------------------------------------------------

    // Reads a line at the cursor of the active window: up to `max_length`
    // characters, printable ones only, Backspace removes the last one, Enter
    // accepts (true), Escape cancels (false, `text` unchanged). `text` is the
    // starting content. A field wider than the room left on the row scrolls.
    bool input_line(std::string& text, int max_length);

    // Y or N from the keyboard inside the active window: Y, y, N and n answer
    // and are echoed in upper case at the cursor; other keys beep.
    bool ask_yes_no();

    // ---- the text cursor ---------------------------------------------------------------

    // The blinking cursor stands at the active window's cursor when shown.
    void cursor_hide();
    void cursor_restore();  // shown again, in the shape it had
    bool cursor_visible() const;

    // ---- screen save and restore -------------------------------------------------------

    // A copy of the whole screen; null when there is no memory for it.
    std::unique_ptr<SavedTextScreen> save_screen();
    // Puts a copy back on the screen as it was (the windows stay as they are).
    void restore_screen(const SavedTextScreen& saved);

   private:
    // The kit's own parts (text_kit_internal.h): menus and pick lists reach it.
    friend KitState& kit_state(TextKit& kit);
    std::unique_ptr<KitState> state_;
};

}  // namespace navora
