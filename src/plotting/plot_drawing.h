// A drawing made into a slide, as a plan view of its model space: the view
// fitted into a screen of square pixels, proportions kept and centred, what
// lies outside cut off at the screen's edge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"
#include "drawing/drawing.h"

namespace navora {

enum class PlotViewKind : std::uint8_t {
    Extents,  // what is drawn, measured from the entities themselves, with a margin of 1/40
    Named,    // a view of the drawing's VIEW table
    Active,   // the drawing's active viewport
    Window,   // two corners in drawing units
};

struct PlotView {
    PlotViewKind kind = PlotViewKind::Extents;
    std::string name;       // Named: matched without regard to case
    Point2 corner, other;   // Window
};

struct PlotRequest {
    std::string name;                 // the drawing as messages name it
    int width = 1024, height = 768;   // the screen in pixels, 2 to 32767 each way
    PlotView view;
    std::vector<std::string> layers;  // shell-style patterns, any case; empty: every layer
    std::size_t max_vectors = 4'000'000;  // records of one slide, past which it is refused
};

struct PlottedSlide {
    std::vector<std::uint8_t> bytes;   // a new-form slide, least significant byte first
    std::size_t records = 0;           // vectors, fills and colours written
    std::vector<SkippedKind> skipped;  // entities left out, by kind, in the order met
};

// The slide of `drawing`. Fails with WORDED_FAILURE naming request.name when
// the screen size is out of range, the view is unknown or has no size, nothing
// is drawn, a block inserts itself, or the slide would take more than
// request.max_vectors records.
Result<PlottedSlide> plot_drawing(const Drawing& drawing, const PlotRequest& request);

// "3 IMAGE, 2 TEXT" for a warning line; empty when nothing was left out.
std::string skipped_summary(const std::vector<SkippedKind>& skipped);

}  // namespace navora
