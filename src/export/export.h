// Pictures and documents of slides and libraries: PNG, SVG and PDF, one per
// input or a contact sheet.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/interaction.h"
#include "core/result.h"
#include "export/export_picture.h"
#include "platform/files.h"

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

// Fewer outputs than this go by without a progress line.
constexpr long PROGRESS_AFTER = 3;

// Where outputs go: a directory (the current one by default) whose names are
// read once, so that each new output is matched against them without regard to
// case as any file name is, or one named file.
struct OutputPlace {
    bool one_file = false;
    std::string dos_file;  // --output FILE
    std::string dos_dir;   // "" or with its separator
    std::string host_dir;
    std::unordered_map<std::string, std::string> names;  // upper-cased name -> name on disk
};

// The place that `output` (--output, empty for the current directory) names
// for `outputs` files; fails when it names one file for several outputs, or
// a directory that is missing or may not be written.
Result<OutputPlace> prepare_output_place(const std::string& output, long outputs);

// Starts the output file `file_name` in the place (or the one file it names),
// `shown` its name for messages: false (reported) when it exists and `force`
// is not given, or it cannot be created.
bool open_output_file(OutputPlace& place, bool force, const std::string& file_name, NewFile& temp,
                      std::string& shown, Interaction& ui);

// One slide of an input, as its bytes.
struct InputSlide {
    std::string title;  // for messages: HOUSE.SLD, DEMO.SLB(HOUSE)
    std::string name;   // outputs: HOUSE, DEMO-HOUSE
    std::string label;  // the entry name, or the slide file's own name
    bool from_library = false;
    std::vector<std::uint8_t> bytes;
};

// Calls `each` with every slide an input gives (a slide file, every entry of a
// library, LIBRARY(ENTRY)), found as the export finds it; false when something
// was reported.
bool read_input_slides(const std::string& argument, Interaction& ui,
                       const std::function<void(const InputSlide&)>& each);

// The largest picture, in pixels or points a side.
constexpr int LARGEST_EXPORT_SIZE = 16384;

// The file extension of a format, without its dot: "png", "svg", "pdf".
const char* export_extension(int format);

}  // namespace navora
