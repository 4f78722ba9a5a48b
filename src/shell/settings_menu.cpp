#include "shell/settings_menu.h"

// Placeholders until the settings actions are built: each does nothing.
namespace navora {

void pick_page_orientation() {}
void pick_plot_optimization() {}
void pick_lpt_port() {}
void pick_display_type() {}
void pick_dxf_format() {}
void pick_show_names() {}
void pick_printer() {}
void adjust_colors() {}
void save_defaults() {}

}  // namespace navora
