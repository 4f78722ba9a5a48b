// The window module (navora_window.so): the only part of the program that
// links the window system's libraries (SDL2 and the 50-odd libraries it pulls
// in). It is loaded when a window is really opened, so a command that shows
// nothing, or shows it headless or in the terminal, never maps them.
//
// Its job is "show these pixels": an indexed picture with its palette, scaled
// to fit a resizable window with the picture's 4:3 proportions and black bars;
// keys and the mouse come back as BIOS codes and picture pixels. Nothing here
// knows about text screens or slides.
//
// A plain C interface, so that the module and the program need only agree on
// this header: the module exports one function, `navora_window_functions`,
// which hands out the table below when the version matches.
#pragma once

#include <stdint.h>

extern "C" {

#define NAVORA_WINDOW_VERSION 1
#define NAVORA_WINDOW_ENTRY "navora_window_functions"

// Input turned into BIOS key codes and picture pixels (as the InputSink).
struct NavoraWindowSink {
    void (*key)(int bios_code);
    void (*mouse_move)(int x, int y);
    void (*mouse_release)(int button, int x, int y);
    void (*mouse_press)(int button, int x, int y);
    void (*break_key)(void);  // Ctrl-C / Ctrl-Break / Pause, or the window closed
};

struct NavoraWindowFunctions {
    // Starts the window system; 0 when no display answers. Called once, first.
    int (*start)(void);
    // Shows the window for a picture of width x height pixels (opening it the
    // first time); 0 when it cannot.
    int (*open)(int width, int height);
    // Shows `pixels` (width x height palette numbers, rows top down) with
    // `colours` entries (16 or 256) of `palette`, each 0xRRGGBB. A number
    // beyond the palette shows black.
    void (*present)(const uint8_t* pixels, int width, int height, const uint32_t* palette, int colours);
    // Hides the window (the text screen comes back); open shows it again.
    void (*hide)(void);
    // Takes the window's input into `sink`, waiting at most timeout_ms for
    // some (0: no wait).
    void (*poll)(const struct NavoraWindowSink* sink, int timeout_ms);
    void (*show_mouse)(int shown);
    void (*warp_mouse)(int x, int y);  // picture pixels
    // Closes the window and stops the window system.
    void (*stop)(void);
};

typedef const struct NavoraWindowFunctions* (*NavoraWindowEntry)(int version);

}  // extern "C"
