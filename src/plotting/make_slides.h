// Slides, libraries and slide text made from drawings (DXF), slide text files,
// slides and library entries: navora --to sld|slb|txt.
#pragma once

#include <string>
#include <vector>

#include "core/interaction.h"
#include "core/result.h"
#include "plotting/plot_drawing.h"

namespace navora {

enum class MadeForm { Slide, Library, Text };

struct MakeRequest {
    MadeForm form = MadeForm::Slide;
    std::string output;       // as for an export; the library's file for MadeForm::Library
    bool size_given = false;  // width and height (or the view) were asked for: drawings only
    bool view_given = false;
    PlotRequest plot;         // screen, view and layers for drawings (its name is set per input)
    bool long_names = false;  // library entry names up to 31 characters, not 8
    bool force = false;       // an existing output is replaced
    std::vector<std::string> inputs;
};

// Whether some input failed; its failure was reported when it came, and the
// other outputs were written all the same.
struct MadeSlides {
    bool some_failed = false;
};

// Makes the outputs of every input: a slide (NAME.SLD) or a text (NAME.txt)
// per slide, or one library of them all. A drawing is plotted, a text read
// back into its slide, a slide or entry taken unchanged. The progress is the
// interaction's status ("Making 3 of 40: PLAN", empty at the end). A library
// is refused whole (the result's failure) when two inputs give one entry
// name; a place for the outputs that cannot be used fails the same way.
Result<MadeSlides> make_slides(const MakeRequest& request, Interaction& ui);

}  // namespace navora
