// F1 help in the menu shell, from the help file "NAVORA.HLP" beside the program
// (or in ../share/navora/ of an installed program): the help window, the pages
// of a category with PgUp and PgDn, and the choices on a page that lead to
// other categories. Reading the file is help_file.h.
#pragma once

#include <string>

#include "textkit/text_windows.h"

namespace navora {

// Registers F1 as a global key of the kit that shows help from the help file.
// False when the key cannot be registered.
bool setup_help(TextKit& kit, const std::string& help_file_path);

// What the help key does: shows the pages of the kit's current help category
// in the help window, with their captions and choices, until Escape.
void show_help(TextKit& kit, const std::string& help_file_path);

}  // namespace navora
