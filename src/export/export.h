// Pictures and documents of slides and libraries: PNG, SVG and PDF, one per
// input or a contact sheet, from the long option --to.
//
//   navora --to png|svg|pdf [--output PATH] [--size WxH] [--background black|white|none]
//          [--stretch] [--sheet] [--force] [--quiet] INPUT...
#pragma once

#include <string>
#include <vector>

#include "export/export_picture.h"

namespace navora {

// Runs an export command: `args` are the program's arguments after argv[0],
// as typed (not upper-cased). Gives the exit status.
int export_main(const std::vector<std::string>& args);

struct ExportOptions {
    int format = NAVORA_EXPORT_PNG;
    std::string output;  // empty: the current directory
    int width = 0;       // 0: the slide's own size
    int height = 0;
    Background background = Background::Black;
    bool stretch = false;
    bool sheet = false;
    bool force = false;
    bool quiet = false;
    std::vector<std::string> inputs;
};

// Reads the options; on a mistake gives false and the error line's text in `error`.
bool parse_export_options(const std::vector<std::string>& args, ExportOptions& options, std::string& error);

// The file extension of a format, without its dot: "png", "svg", "pdf".
const char* export_extension(int format);

}  // namespace navora
