#include "shell/shell_windows.h"

namespace navora {

// Filled in over the text-window kit as it lands.
void message_box(const std::string&) {}
bool read_line_window(const std::string&, int, std::string&) { return false; }
int pick_from_list(int, int, int, int, const std::vector<std::string>&, int, const std::string&) { return -1; }
bool save_text_screen() { return true; }
void restore_text_screen() {}
void suspend_global_keys_for_operation() {}
void restore_global_keys_after_operation() {}
void install_shell_reporting() {}

}  // namespace navora
