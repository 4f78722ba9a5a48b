// The actions of the Library, Display and Output menus, each given the running
// shell: each builds the request of the same operation as the command line
// from the shell's selections, runs it with the shell's windows as its
// interaction and tidies up after it.
#pragma once

#include <string>
#include <vector>

#include "shell/shell.h"

namespace navora {

// Library menu
void add_slide_action(Shell& shell);
void update_entry_action(Shell& shell);
void delete_entry_action(Shell& shell);
void extract_entry_action(Shell& shell);
void remove_entry_action(Shell& shell);
void explode_library_action(Shell& shell);
void merge_libraries_action(Shell& shell);
void list_library_action(Shell& shell);
void browse_library_action(Shell& shell);
void create_library_action(Shell& shell);

// Display menu
void show_slide_action(Shell& shell);
void view_entry_action(Shell& shell);

// Output menu
void print_slide_action(Shell& shell);
void print_entry_action(Shell& shell);
void slide_to_dxf_action(Shell& shell);
void entry_to_dxf_action(Shell& shell);
void slide_to_hpgl_action(Shell& shell);
void entry_to_hpgl_action(Shell& shell);
void slide_to_new_format_action(Shell& shell);
void slide_to_old_format_action(Shell& shell);

// The names of a library's directory, in order, up to its end entry (or the end
// of the file). There is no limit of 149 names: the list grows with the library.
enum class NamesRead { Done, CantOpen, NoMemory };
NamesRead read_entry_names(const std::string& library, std::vector<std::string>& names);

// Shows the error box of a failed read_entry_names ("Can't open library!",
// "Not enough memory!"); true when the names were read.
bool entry_names_or_message(ShellWindows& windows, const std::string& library, std::vector<std::string>& names);

// The printed listing of a library as the printer receives it: the header line,
// the names six to a line, each padded to 12 columns, every line feed sent as
// CR LF, and a form feed at the end.
std::string library_listing_text(const std::string& library, const std::vector<std::string>& names);

}  // namespace navora
