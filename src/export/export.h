// Pictures and documents of slides and libraries: PNG, SVG and PDF, one per
// input or a contact sheet.
#pragma once

#include <string>
#include <vector>

#include "core/interaction.h"
#include "core/result.h"
#include "export/export_picture.h"

namespace navora {

// What to export, and how.
struct ExportRequest {
    int format = NAVORA_EXPORT_PNG;
    std::string output;  // empty: the current directory
    int width = 0;       // 0: the slide's own size
    int height = 0;
    Background background = Background::Black;
    bool stretch = false;
    bool sheet = false;
    bool force = false;  // an existing output is replaced
    std::vector<std::string> inputs;  // slide files, libraries, LIBRARY(ENTRY)
};

// An export that went through its inputs. A failure of one input or one
// output is reported through the interaction when it comes, and the rest is
// exported all the same.
struct ExportDone {
    bool some_failed = false;
};

// Exports every slide of the request's inputs; the progress of a long export
// is the interaction's status ("Exporting 3 of 40: DEMO-HOUSE", empty at the
// end). A failure that stops the export before any output is written (the
// picture module, the place for the outputs) is the result's.
Result<ExportDone> export_slides(const ExportRequest& request, Interaction& ui);

// The largest picture, in pixels or points a side.
constexpr int LARGEST_EXPORT_SIZE = 16384;

// The file extension of a format, without its dot: "png", "svg", "pdf".
const char* export_extension(int format);

}  // namespace navora
