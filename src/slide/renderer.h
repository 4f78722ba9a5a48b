// The slide renderer: draws one slide, record by record, onto the open graphics
// screen at a zoom mode, watching the keyboard for Esc and F1; and the keyboard
// convention and help overlays that the display operations share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace navora {

// The view: slide coordinates to screen pixels. It lives for the whole run so
// that a caller can set it and redraw with zoom mode "5".
extern std::int16_t view_origin_x;  // pixels subtracted from the scaled x
extern std::int16_t view_origin_y;  // pixels subtracted from the scaled y
extern double view_scale;           // 1 shows the whole slide on the whole screen

// Set by Gyroview from the mouse driver's reset; the help overlay reads it.
extern bool mouse_present;

// Sets the view for a zoom mode (its first character; empty or "-" is the
// whole screen) on a screen of `width` x `height` pixels. False for an
// invalid mode.
bool set_zoom_view(std::string_view zoom, int width, int height);

// Draws the slide that starts at the stream's position. `name_form` 1 writes
// the title's base name, 0 the title as given. Gives false when the drawing was
// refused and reported (invalid zoom: the graphics screen is then closed;
// damaged header); true when it was drawn or broken off with Esc.
bool render_slide(std::FILE* stream, std::string_view zoom, std::string_view title, int name_form);

// Keys: a BIOS code (character, or the negative scan code of a key without one).
int read_key();  // waits
int peek_key();  // 0 when no key waits; the key stays

constexpr int HELP_GYROVIEW = 1;
constexpr int HELP_DRAWING = 2;
constexpr int HELP_BROWSING = 3;

// A help box over the drawing until a key; the screen under it comes back.
void show_help_overlay(int kind);

}  // namespace navora
