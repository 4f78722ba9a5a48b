// Pictures and documents of slides and libraries: PNG, SVG and PDF, one per
// input or a contact sheet, from the long option --to.
//
//   navora --to png|svg|pdf [--output PATH] [--size WxH] [--background black|white|none]
//          [--stretch] [--sheet] [--force] [--quiet] INPUT...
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

// The export command's options: the request, and whether progress is left unshown.
struct ExportOptions : ExportRequest {
    bool quiet = false;
};

// Reads the options; on a mistake gives false and the error line's text in `error`.
bool parse_export_options(const std::vector<std::string>& args, ExportOptions& options, std::string& error);

// The file extension of a format, without its dot: "png", "svg", "pdf".
const char* export_extension(int format);

}  // namespace navora
