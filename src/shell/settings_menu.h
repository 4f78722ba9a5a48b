// The Settings pull-down's actions: the option pick lists, the colour menu and
// saving the defaults into the program file.
#pragma once

namespace navora {

void pick_page_orientation();
void pick_plot_optimization();
void pick_lpt_port();
void pick_display_type();
void pick_dxf_format();
void pick_show_names();
void pick_printer();   // select_printer over the shell's printer pick list
void adjust_colors();
void save_defaults();

}  // namespace navora
