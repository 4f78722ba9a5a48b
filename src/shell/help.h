// F1 help in the menu shell, from the help file "NAVORA.HLP" beside the program
// (or in ../share/navora/ of an installed program).
#pragma once

#include <string>

#include "platform/dos_files.h"

namespace navora {

constexpr char HELP_FILE_NAME[] = "NAVORA.HLP";

inline std::string help_file_path() { return program_data_file(HELP_FILE_NAME); }

// Registers F1 (show_help) as a global key of the text windows and fixes the
// help file, colours and window. False when the key cannot be registered.
bool setup_help(const std::string& help_file_path);

// The routine of the help key: shows the pages of the current help category.
void show_help();

}  // namespace navora
