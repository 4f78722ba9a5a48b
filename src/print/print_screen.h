// Printing what the graphics screen shows.
#pragma once

#include "core/printer_definition.h"
#include "core/result.h"
#include "print/printer_driver.h"

namespace navora {

// A print of the whole graphics screen: the printer, the port, how the page
// lies, and the colour the progress box is written in.
struct ScreenPrintRequest {
    PrinterDefinition printer;
    int port = 0;  // 0 LPT1, 1 LPT2, else the capture file NAVORA.PRN
    bool landscape = false;
    int box_colour = 0;
};

// The page of the graphics screen on `printer`: its orientation and the
// scales that put the screen's width 7.8 inches across the paper (portrait)
// or its height 6.9 inches (landscape). No progress callback.
PageRequest graphics_screen_page(const PrinterDefinition& printer, bool landscape);

// Prints the whole graphics screen with a progress box, which Esc answers by
// ending the page (no failure). Fails when the printer could not be opened
// (CANT_OPEN_PRINTER_PORT) or did not take the whole page (CANT_WRITE_FILE,
// the port's name), the graphics screen closed.
Result<Outcome> print_graphics_screen(const ScreenPrintRequest& request);

// The plain bit-image dump of the whole screen to parallel port `port` (0 is
// LPT1). Fails as print_graphics_screen does, the graphics screen closed.
Result<Outcome> dump_screen_epson(int port);

}  // namespace navora
