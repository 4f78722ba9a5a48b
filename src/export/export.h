// Pictures and documents of slides and libraries: PNG, SVG and PDF, one per
// input or a contact sheet, from the long option --to.
#pragma once

#include <string>
#include <vector>

namespace navora {

// Runs an export command: `args` are the program's arguments after argv[0],
// as typed (not upper-cased). Gives the exit status.
int export_main(const std::vector<std::string>& args);

}  // namespace navora
