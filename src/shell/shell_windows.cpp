#include "shell/shell_windows.h"

namespace navora {

// Filled in over the text-window kit as it lands.
ShellColours shell_colours() { return {}; }
bool read_line_window(const std::string&, int, std::string&) { return false; }
int shell_pick_list(int, int, int, int, const std::vector<std::string>&, int, const std::string&) { return -1; }
void message_box(const std::string&) {}
bool leave_text_screen() { return true; }
void return_to_text_screen() {}
void install_shell_reporting() {}

}  // namespace navora
