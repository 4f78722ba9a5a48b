// The slide renderer: draws one slide, record by record, onto the open graphics
// screen in a view that a zoom mode gives.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>

namespace navora {

// Slide coordinates to screen pixels.
struct View {
    std::int16_t origin_x = 0;  // pixels subtracted from the scaled x
    std::int16_t origin_y = 0;  // pixels subtracted from the scaled y
    double scale = 1;           // 1 shows the whole slide on the whole screen
    friend bool operator==(const View&, const View&) = default;
};

enum class Rendered : std::uint8_t {
    Drawn,        // drawn whole, or up to where it was stopped
    Damaged,      // a header cut short, or a slide or screen of no width or height
    InvalidZoom,  // checked after the header
};

// Draws the slide that starts at the stream's position at a zoom mode (its
// first character; empty or "-" is the whole screen, "5" keeps `view`).
// `view` is the view before the drawing and becomes the view of the drawing;
// nothing is drawn and it is left as it was unless the result is Drawn.
// `stop` is asked before every record: true ends the drawing there.
Rendered render_slide(std::FILE* stream, std::string_view zoom, View& view, const std::function<bool()>& stop);

}  // namespace navora
