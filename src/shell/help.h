// F1 help in the menu shell, from the help file "NAVORA.HLP" beside the program
// (or in ../share/navora/ of an installed program): the help window, the pages
// of a category with PgUp and PgDn, and the choices on a page that lead to
// other categories. Reading the file is help_file.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace navora {

// Registers F1 (show_help) as a global key of the text windows and fixes the
// help file. False when the key cannot be registered.
bool setup_help(const std::string& help_file_path);

// The routine of the help key: shows the pages of the current help category.
void show_help();

// Position the open help file at a category's text; false (after the error box
// "Help Catagory Not Found: " with the number or the name) when it is not there.
bool find_help_by_number(std::FILE* file, std::uint16_t number);
bool find_help_by_name(std::FILE* file, std::string_view name);

// Shows the pages of the category at the file's position in the open help
// window, with their captions and choices, until Escape.
void show_help_pages(std::FILE* file, std::uint16_t number);

}  // namespace navora
