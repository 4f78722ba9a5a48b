// Converting slides: to DXF, to HPGL, and between the old and new header forms.
#pragma once

#include <string>

#include "core/interaction.h"
#include "core/options.h"
#include "core/result.h"

namespace navora {

// A slide to convert to DXF or HPGL, and what the output is named after.
struct ConvertRequest {
    std::string slide;        // as given: ".SLD" is put on it
    std::string output_name;  // its whole name part, with the output's extension, in the current directory
};

// "C" and "H". The DXF form is options.dxf_format; the plot follows
// options.pen_order and options.end_point. A count of what is written goes
// through `ui`; an overwrite that `ui` declines writes nothing.
Result<Outcome> write_dxf(const ConvertRequest& request, const Options& options, Interaction& ui);
Result<Outcome> write_hpgl(const ConvertRequest& request, const Options& options, Interaction& ui);

enum class SlideForm { Old, New };

// A slide to rewrite in place in the other header form.
struct FormatRequest {
    std::string slide;  // as given: ".SLD" is put on it
    SlideForm form;     // the form it is to have
};

// "+" and "-".
Result<Outcome> convert_slide_format(const FormatRequest& request, Interaction& ui);

}  // namespace navora
