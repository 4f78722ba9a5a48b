// Gyroview's view arithmetic: how the keys, a zoom window and a pan change the
// renderer's view. Kept apart from the screen and the mouse so that it can be
// checked on its own; gyroview() in display_ops.h is the operation.
#pragma once

#include <cstdint>

#include "slide/renderer.h"

namespace navora {

enum class ViewChange : std::uint8_t {
    Changed,     // the view is the new one: draw again
    Refused,     // an origin would leave 16 bits: the view stays as it was
    NotViewKey,  // the key does not move the view
};

// The view after one of the view keys ("+", "-", the arrows, Home, End, PgUp,
// PgDn, Ins, Del) on a screen of width x height pixels.
ViewChange view_after_key(int key, int width, int height, View& view);

// The view after a zoom window spanned from (x0, y0) to (x1, y1) on a screen
// whose largest coordinates are max_x and max_y. A window without width or
// height keeps the view exactly.
ViewChange view_after_window(int x0, int y0, int x1, int y1, int max_x, int max_y, View& view);

// The view after the drawing was dragged from (x0, y0) to (x1, y1).
ViewChange view_after_pan(int x0, int y0, int x1, int y1, View& view);

}  // namespace navora
