// F1 help in the menu shell, from the help file "NAVORA.HLP" beside the program.
#pragma once

#include <string>

namespace navora {

// Registers F1 (show_help) as a global key of the text windows and fixes the
// help file, colours and window. False when the key cannot be registered.
bool setup_help(const std::string& help_file_path);

// The routine of the help key: shows the pages of the current help category.
void show_help();

}  // namespace navora
