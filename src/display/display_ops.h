// The display operations: show, view and output, flip, quad view, Gyroview and
// the slideshow player.
#pragma once

namespace navora {

void show_slide();      // "S", "O" and "V"
void flip_library();    // "F"
void quad_view();       // "Q"
void gyroview();        // "G"
// "P"; never returns normally. Each line of the script goes into the argument
// slots and `run_line` runs it.
void play_slideshow(void (*run_line)());

// Prints the graphics screen with the saved printer on the chosen port; false
// when that failed (reported, the graphics screen closed).
bool print_shown_screen();

}  // namespace navora
