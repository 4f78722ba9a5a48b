// The full-screen menu shell, started when the program has no arguments: the
// menu bar and its pull-downs, the " Current Settings " window, the key line,
// and the four selections that every menu action works on.
#pragma once

#include <string>

#include "core/options.h"
#include "display/drawing.h"
#include "shell/shell_windows.h"
#include "textkit/text_menus.h"

namespace navora {

// Runs the shell until the user confirms Quit.
void run_shell();

// The running shell: the text-window kit it owns, its windows (which are also
// its Interaction), its working options, and what the menus keep up to date.
// Every menu action gets it.
// The value of a selection that holds nothing; compared exactly.
inline constexpr const char* NONE_SELECTED = "<None>";

struct Shell {
    // The selections. default_dir always ends in a separator; selected_slide
    // and selected_library are full paths with their extensions, as the file
    // picker gave them; selected_entry is one entry name of selected_library.
    std::string default_dir;
    std::string selected_slide = NONE_SELECTED;
    std::string selected_library = NONE_SELECTED;
    std::string selected_entry = NONE_SELECTED;

    TextKit kit;
    ShellWindows windows{kit};
    Options options;  // the Settings menu's, saved as the defaults
    DisplayState display;  // what one display leaves for the next
    MenuTree menus;   // the tree of this round of the menu loop
    WindowHandle settings_window = NO_WINDOW;
    WindowHandle key_line = NO_WINDOW;
    bool library_selected = false;  // as refresh_menu_states last found it: the key line offers F2
    bool quit_declined = false;
    // Open Slide, Open Library and Select Library Entry under way: their
    // function keys do nothing while their own list is open.
    bool opening_slide = false;
    bool opening_library = false;
    bool selecting_entry = false;
};



bool is_selected(const std::string& selection);

// Enables and disables the menu items by what is selected (and Save Settings
// by changes_made).
void refresh_menu_states(Shell& shell);

// Redraws the " Current Settings " window and the key line.
void show_current_settings(Shell& shell);

}  // namespace navora
