// Printing what the graphics screen shows.
#pragma once

namespace navora {

// Prints the whole graphics screen on the current printer through the port of
// `port` (0 LPT1, 1 LPT2, else the capture file NAVORA.PRN). Gives false when
// the printer could not be opened or did not take the whole page (graphics
// closed, error reported); Esc during printing is no failure.
bool print_graphics_screen(int port);

// The progress box of print_graphics_screen, called by the driver after every
// band; true when Esc asks for the page to end.
bool print_progress(int band, int total);

// The plain bit-image dump of the whole screen to parallel port `port`.
void dump_screen_epson(int port);

}  // namespace navora
