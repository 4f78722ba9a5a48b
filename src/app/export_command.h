// The export command: navora --to FORMAT [options] INPUT..., its options
// those of the option table that export.
#pragma once

#include <string>
#include <vector>

#include "export/export.h"
#include "plotting/make_slides.h"

namespace navora {

// The export command's request, and whether progress is left unshown. With
// --to sld, slb or txt it makes slides instead: `making` is set and `make`
// holds the request (its inputs, output and force are the export's).
struct ExportCommand : ExportRequest {
    bool quiet = false;
    bool making = false;
    MakeRequest make;
};

// Reads the arguments (after argv[0], as typed) into a command; on a mistake
// gives false and the error line's text in `error`.
bool parse_export_command(const std::vector<std::string>& args, ExportCommand& command, std::string& error);

// Runs an export command: `args` are the program's arguments after argv[0],
// as typed (not upper-cased). Gives the exit status: 1 when anything failed.
int export_main(const std::vector<std::string>& args);

}  // namespace navora
