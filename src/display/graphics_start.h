// Opening the graphics screen for a display operation.
#pragma once

namespace navora {

// Opens the graphics screen in the detected mode, or the 8514 mode that
// display_type asks for. On failure reports "No supported video mode found"
// (on the command line the program ends) and gives false.
bool open_graphics();

}  // namespace navora
