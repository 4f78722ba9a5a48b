// Where the screens are shown (NAVORA_DISPLAY): a window, the terminal, or
// nowhere (headless). The graphics layer draws into memory and hands the
// framebuffer to one presenter; the keyboard asks the presenter for input.
// Platform-internal: the subsystems use graphics.h and keyboard.h.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/keyboard.h"

namespace navora {

struct TextScreen;

// Where the blinking text cursor stands (screen cells) and whether it shows.
struct TextCursor {
    int row = 0;
    int column = 0;
    bool visible = false;
};

enum class DisplayKind : std::uint8_t { Headless, Terminal, Window };

// The display of this run, chosen once: NAVORA_DISPLAY, else a window when a
// graphical display is reachable and the program has window support, else the
// terminal when standard output is one, else headless.
DisplayKind display_kind();

struct Presenter {
    virtual ~Presenter() = default;
    // The graphics screen opens (at graphics_screen's size) or closes.
    virtual bool open_graphics() = 0;
    virtual void close_graphics() = 0;
    // Shows the framebuffer as it is now.
    virtual void present() = 0;
    // Takes outside input into the sink without waiting, or waiting at most
    // `timeout_ms` for some (0: do not wait).
    virtual void poll_input(const InputSink& sink, int timeout_ms) = 0;
    // The mouse cursor, and the driver moving it.
    virtual void show_mouse(bool) {}
    virtual void warp_mouse(int, int) {}
    virtual void enable_mouse(bool) {}
    virtual bool has_mouse() const { return false; }
    // Shows the text screen (not while the graphics screen is open), and gives
    // the display back when the text screen is done with.
    virtual void present_text(const TextScreen&, const TextCursor&) {}
    virtual void end_text() {}
    // The bell.
    virtual void beep() {}
    // The keyboard can give nothing more (standard input ended).
    virtual bool input_closed() const { return false; }
};

// The presenter of this run's display, made on first use.
Presenter& presenter();

// Keys and mouse reports from the terminal on standard input (raw mode,
// escape sequences decoded), for the terminal display and for a window's text
// screen. `pixel_of_cell` maps a 1-based terminal cell to a screen pixel.
void poll_terminal_input(const InputSink& sink, int timeout_ms);
extern void (*pixel_of_cell)(int column, int row, int& x, int& y);
bool terminal_input_ended();

std::unique_ptr<Presenter> make_headless_presenter();
std::unique_ptr<Presenter> make_terminal_presenter();
std::unique_ptr<Presenter> make_window_presenter();  // null without window support
bool window_reachable();  // built with window support and a display answers

}  // namespace navora
