#include "shell/shell.h"

#include "driver/errors.h"

namespace navora {

std::string default_dir;
std::string selected_slide = NONE_SELECTED;
std::string selected_library = NONE_SELECTED;
std::string selected_entry = NONE_SELECTED;
bool library_selected = false;

bool is_selected(const std::string& selection) { return selection != NONE_SELECTED; }

void refresh_menu_states() { library_selected = is_selected(selected_library); }
void show_current_settings() {}

void run_shell() { report_error(NOT_BUILT_YET, "menu shell (start with an option; \"navora ?\" lists them)"); }

}  // namespace navora
