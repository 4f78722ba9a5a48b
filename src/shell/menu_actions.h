// The actions of the Library, Display and Output menus: each runs the same
// operation as the command line with the shell's selections and tidies up
// after it. The library actions give the operation a request and the shell's
// interaction; the others fill the argument slots and set the flags that
// switch an operation into its shell behaviour.
#pragma once

#include <string>
#include <vector>

namespace navora {

// Library menu
void add_slide_action();
void update_entry_action();
void delete_entry_action();
void extract_entry_action();
void remove_entry_action();
void explode_library_action();
void merge_libraries_action();
void list_library_action();
void browse_library_action();
void create_library_action();

// Display menu
void show_slide_action();
void view_entry_action();

// Output menu
void print_slide_action();
void print_entry_action();
void slide_to_dxf_action();
void entry_to_dxf_action();
void slide_to_hpgl_action();
void entry_to_hpgl_action();
void slide_to_new_format_action();
void slide_to_old_format_action();

// The names of a library's directory, in order, up to its end entry (or the end
// of the file). There is no limit of 149 names: the list grows with the library.
enum class NamesRead { Done, CantOpen, NoMemory };
NamesRead read_entry_names(const std::string& library, std::vector<std::string>& names);

// Shows the error box of a failed read_entry_names ("Can't open library!",
// "Not enough memory!"); true when the names were read.
bool entry_names_or_message(const std::string& library, std::vector<std::string>& names);

// The printed listing of a library as the printer receives it: the header line,
// the names six to a line, each padded to 12 columns, every line feed sent as
// CR LF, and a form feed at the end.
std::string library_listing_text(const std::string& library, const std::vector<std::string>& names);

}  // namespace navora
