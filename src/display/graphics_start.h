// Opening the graphics screen for a display operation.
#pragma once

#include "core/options.h"
#include "core/result.h"

namespace navora {

// Opens the graphics screen in the detected mode, or the 8514 mode that the
// options' display type asks for; "No supported video mode found" when it
// cannot. The banner that the screen erases is written again when the program
// ends.
Result<Outcome> open_graphics(const Options& options);

}  // namespace navora
