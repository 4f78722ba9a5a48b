// Text drawn as strokes. Every TEXT, ATTRIB, ATTDEF and MTEXT comes here with
// its placement; the strokes come back in the text's own plane, in drawing units.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "drawing/drawing.h"

namespace navora {

struct TextPlacement {
    std::string_view text;      // UTF-8, inline codes as the drawing holds them
    Point2 insertion;           // the alignment point the text stands on
    Point2 second;              // aligned and fit texts: the end of their baseline
    double height = 0;
    double rotation = 0;        // degrees, counter-clockwise
    double width_factor = 1;
    double oblique = 0;         // degrees the strokes lean to the right
    std::int16_t horizontal = 0;  // 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit
    std::int16_t vertical = 0;    // 0 baseline, 1 bottom, 2 middle, 3 top
    bool backwards = false;       // mirrored in x
    bool upside_down = false;     // mirrored in y
    bool multiline = false;       // MTEXT: `horizontal`/`vertical` then give its attachment
    double box_width = 0;         // MTEXT: the width its lines wrap at (0: no wrapping)
    double line_spacing = 1;
};

using StrokeSink = std::function<void(Point2 from, Point2 to)>;

// Draws `text` through `stroke`; false when nothing of it could be drawn.
bool stroke_text(const TextPlacement& text, const StrokeSink& stroke);

}  // namespace navora
