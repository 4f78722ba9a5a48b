// The display operations: show, view and output, flip, quad view, Gyroview and
// the slideshow player. Operands are as the user gave them: the extensions of
// slides (".SLD"), libraries (".SLB") and scripts (".SHW") are forced here.
// A time is whole seconds in decimal; text that is not a number, and a number
// that is not positive, mean no time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/interaction.h"
#include "core/options.h"
#include "core/result.h"
#include "display/drawing.h"

namespace navora {

// Show ("S"), view ("V": a library entry) and output ("O").
struct ShowRequest {
    SlideSource source;
    std::string zoom;   // the zoom mode; empty or "-" for the whole slide
    std::string time;   // how long it is shown; without a time, until a key
    bool print = false;  // output: printed once drawn (after the time), no key awaited
    TitleForm titles = TitleForm::CommandLine;
};
// Shown without a time, "*" prints the screen, as does the end of any show when
// the options print after a display.
Result<Outcome> show_slide(const ShowRequest& request, const Options& options, DisplayState& state);

// Flip ("F"): the library's slides one after another, each for the time, or
// moved through by keys.
struct FlipRequest {
    std::string library;
    std::string time;
    TitleForm titles = TitleForm::CommandLine;
};
Result<Outcome> flip_library(const FlipRequest& request, const Options& options, Interaction& ui, DisplayState& state);

// Quad view ("Q"): up to four slides, one in each quarter of the screen.
struct QuadRequest {
    std::string time;
    std::vector<std::string> slides;
};
Result<Outcome> quad_view(const QuadRequest& request, const Options& options, DisplayState& state);

// Gyroview ("G"): one slide, panned and zoomed by keys and the mouse.
struct GyroviewRequest {
    SlideSource source;
    TitleForm titles = TitleForm::CommandLine;
};
Result<Outcome> gyroview(const GyroviewRequest& request, const Options& options, DisplayState& state);

// The slideshow ("P"): the script's lines, round and round, each given as its
// words (at most six) to `run_line`. It ends only when a line does not end
// Done, with that line's result, or when the script cannot be read.
struct SlideshowRequest {
    std::string script;
};
using SlideshowLine = std::function<Result<Outcome>(const std::vector<std::string>& words)>;
Result<Outcome> play_slideshow(const SlideshowRequest& request, const SlideshowLine& run_line);

// Prints the graphics screen with the saved printer on the chosen port; false
// when that failed (reported, the graphics screen closed).


}  // namespace navora
