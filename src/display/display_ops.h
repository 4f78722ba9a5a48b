// The display operations: show, view and output, flip, quad view, Gyroview and
// the slideshow player.
#pragma once

namespace navora {

void show_slide();      // "S", "O" and "V"
void flip_library();    // "F"
void quad_view();       // "Q"
void gyroview();        // "G"
void play_slideshow();  // "P"; never returns normally

}  // namespace navora
