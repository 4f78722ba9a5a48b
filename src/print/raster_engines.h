// The raster engines of the printer driver: dot columns for pin printers (V),
// dot rows (F, H, P), colour planes (C), planes with dither levels (Q), four
// colour passes (D) and a PostScript image (S). They work on the state of
// printer_driver, whose screen and printer regions are set.
#pragma once

namespace navora {

// Runs the engine that the loaded record's raster mode and the orientation
// choose; true when it finished or the progress callback ended the page.
bool run_raster_engine();

// The screen column after the last dot of screen rows s0..s1 (x1 when the
// band is dotted at its right edge): where a portrait band may end.
int trim_right(int s0, int s1);

// The screen row before the first dot of screen columns c0..c1 (y0 when it is
// the first row, y1 when there is no dot): where a landscape line may end.
int trim_top(int c0, int c1);

}  // namespace navora
