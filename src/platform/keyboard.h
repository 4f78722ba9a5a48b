// The BIOS keyboard, the mouse driver, the tick count and timed waits of the
// emulated PC. Keys come from the window, from the terminal or, when
// NAVORA_KEYS is set, from a key script; the mouse likewise.
//
// Key codes are BIOS codes: the character code, or the negative scan code of a
// key without one.
#pragma once

#include <cstdint>
#include <string>

namespace navora {

constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_TAB = 9;
constexpr int KEY_RETURN = 13;
constexpr int KEY_ESC = 27;
constexpr int KEY_SPACE = 32;
constexpr int KEY_F1 = -59;  // F1 .. F10 are -59 .. -68
constexpr int KEY_F10 = -68;
constexpr int KEY_HOME = -71;
constexpr int KEY_UP = -72;
constexpr int KEY_PGUP = -73;
constexpr int KEY_LEFT = -75;
constexpr int KEY_RIGHT = -77;
constexpr int KEY_END = -79;
constexpr int KEY_DOWN = -80;
constexpr int KEY_PGDN = -81;
constexpr int KEY_INS = -82;
constexpr int KEY_DEL = -83;

// Waits for a key and takes it from the type-ahead buffer. A wait writes a
// snapshot (headless with NAVORA_SNAPSHOT) and takes the next token of a key
// script; a used-up script, or headless without one, is Ctrl-Break.
int bios_read_key();

// The waiting key, left in the buffer, or 0 when none waits. Cheap enough to
// call before every drawing record: the outside world is asked at most every
// few milliseconds, and the shown screen is refreshed meanwhile.
int bios_peek_key();

// Waits until a key waits or the mouse has moved or had a button released
// (one script token). Returns at once when one of them is already there.
void wait_for_input();

// A pause during which the keyboard is not read (keys typed meanwhile stay in
// the buffer), timed by the program's clock. Writes a snapshot first. Any
// length: nothing is cut to 16 bits.
void wait_milliseconds(long milliseconds);

// Ticks of the program's clock, 18.2 per second, wrapping after a day as the
// BIOS tick count does.
std::uint32_t bios_tick_count();

// The video-mode byte of the BIOS data area (segment 0x40, offset 0x49).
std::uint8_t bios_video_mode_byte();
void set_bios_video_mode_byte(std::uint8_t mode);

// ---- the screens behind the keyboard ------------------------------------------

// Input that a screen turns into BIOS keys and mouse events.
struct InputSink {
    void (*key)(int bios_code) = nullptr;
    void (*mouse_move)(int x, int y) = nullptr;  // screen pixels
    void (*mouse_release)(int button, int x, int y) = nullptr;
    void (*mouse_press)(int button, int x, int y) = nullptr;
    void (*break_key)() = nullptr;  // Ctrl-C / Ctrl-Break, or the window closed
};

// What the keyboard asks of the screens: to show what was drawn, to bring the
// outside world's input, and to draw the mouse cursor. The screens install
// theirs; until then there is no outside world, as on a headless run.
struct KeyboardHost {
    virtual ~KeyboardHost() = default;
    // Shows what was drawn since the last time; without `now`, not more often
    // than a drawing in progress needs.
    virtual void refresh(bool now) = 0;
    // Takes outside input into the sink, waiting at most `timeout_ms` (0: not at all).
    virtual void poll_input(const InputSink& sink, int timeout_ms) = 0;
    // The program is about to wait: the screen is shown and written.
    virtual void before_wait() = 0;
    // No key can ever come from outside (headless, or the input has ended).
    virtual bool input_gone() const = 0;
    virtual bool has_mouse() const = 0;
    virtual void show_mouse(bool shown) = 0;
    virtual void warp_mouse(int x, int y) = 0;
    virtual void enable_mouse(bool enabled) = 0;
    // The size of the screen the mouse moves on, in pixels.
    virtual int screen_width() const = 0;
    virtual int screen_height() const = 0;
};
void set_keyboard_host(KeyboardHost* host);

// ---- the mouse driver ----------------------------------------------------------

constexpr int LEFT_BUTTON = 0;
constexpr int RIGHT_BUTTON = 1;

// Resets the driver: gives true when a mouse is present (a window, a terminal,
// or a key script that holds a mouse token). The cursor is hidden afterwards.
bool mouse_reset();
void mouse_show();  // the driver counts shows and hides like the DOS driver
void mouse_hide();
void mouse_position(int& x, int& y);  // screen pixels
void mouse_set_position(int x, int y);

struct MouseReleases {
    int count = 0;  // releases since the last query of this button
    int x = 0;      // where the last of them happened
    int y = 0;
};
MouseReleases mouse_release_count(int button);

// ---- the key script ------------------------------------------------------------

// Parses a key script into tokens; false (with a message) when a token is not
// known. Exposed for tests; the keyboard reads NAVORA_KEYS itself.
bool parse_key_script(const std::string& text, std::string& error);

// Tokens of the key script not typed yet (tests check that a script was used
// up exactly).
int key_script_tokens_left();

// The key code of a key-script name ("Esc", "F1", "a"), or 0 when unknown.
int key_code_of_name(const std::string& name);

}  // namespace navora
