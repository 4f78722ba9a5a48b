// The export command: navora --to FORMAT ... (see export/export.h).
#pragma once

#include <string>
#include <vector>

namespace navora {

// Runs an export command: `args` are the program's arguments after argv[0],
// as typed (not upper-cased). Gives the exit status: 1 when anything failed.
int export_main(const std::vector<std::string>& args);

}  // namespace navora
