// The raster engines of the printer driver: dot columns for pin printers (V),
// dot rows (F, H, P), colour planes (C), planes with dither levels (Q), four
// colour passes (D) and a PostScript image (S). They work on the state of the
// driver, whose page, screen and printer regions are set.
#pragma once

#include "print/printer_driver.h"

namespace navora {

// Runs the engine that the loaded record's raster mode and the orientation
// choose; true when it finished or the progress callback ended the page.
bool run_raster_engine(PrinterDriver& driver);

namespace raster {

// The engines, each in a file of its own.
bool column_engine(PrinterDriver& d);       // V, and any letter without an engine
bool colour_pass_engine(PrinterDriver& d);  // D

enum class RowKind { Rows, Planes, Levels, PostScript };
bool row_engine(PrinterDriver& d, RowKind kind);  // F H P, C, Q, S

}  // namespace raster
}  // namespace navora
