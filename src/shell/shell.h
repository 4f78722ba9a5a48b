// The full-screen menu shell, started when the program has no arguments: the
// menu bar and its pull-downs, the " Current Settings " window, the key line,
// and the four selections that every menu action works on.
#pragma once

#include <string>

namespace navora {

// Runs the shell until the user confirms Quit.
void run_shell();

// The value of a selection that holds nothing; compared exactly.
inline constexpr const char* NONE_SELECTED = "<None>";

// The selections. default_dir always ends in a separator; selected_slide and
// selected_library are full paths with their extensions, as the file picker
// gave them; selected_entry is one entry name of selected_library.
extern std::string default_dir;
extern std::string selected_slide;
extern std::string selected_library;
extern std::string selected_entry;
extern bool library_selected;  // selected_library is not "<None>"; kept by refresh_menu_states

bool is_selected(const std::string& selection);

// Enables and disables the menu items by what is selected (and Save Settings
// by changes_made).
void refresh_menu_states();

// Redraws the " Current Settings " window and the key line.
void show_current_settings();

}  // namespace navora
