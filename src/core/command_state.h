// The command line's argument slots, option flags and path buffers, as the
// operations still read them. They are on their way out: operations take
// requests instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace navora {

// Slot 0: the program path (command line) or the working directory (shell).
// Slot 1: the option argument, reduced to its letter. Slots 2 and up: operands.
extern std::vector<std::string> argument_slots;
extern std::int16_t argument_count;

// The slot of that index, made (empty) when the table is shorter.
std::string& slot(int index);

extern bool menu_mode;   // the menu shell runs
extern bool entry_mode;  // the shell works on its selected library entry

// The working option flags (their order in the saved defaults is the
// declaration order).
extern std::int16_t display_type;         // 0 detect, 1 8514 low, 2 8514 high
extern std::int16_t print_after_display;  // print the screen when a display ends
extern std::int16_t show_names;           // write the slide name on the drawing
extern std::int16_t lpt_port;             // 0 LPT1, 1 LPT2, 2 the capture file
extern std::int16_t pen_order;            // HPGL: one pass per pen
extern std::int16_t end_point;            // HPGL: join connected vectors
extern std::int16_t dxf_format;           // 0 ASCII, 1 binary
extern std::int16_t page_orientation;     // 0 portrait, 1 landscape

// The path each operation opened, with its role's extension; error lines quote them.
extern std::string dxf_path, plot_path, slideshow_path, library_path, slide_path;

// True when argument_count lies in low..high; otherwise reports "Incorrect number
// of arguments" and gives false.
bool argument_count_in(int low, int high);

// The option letter: the first character of slot 1 after parse_option.
char command_option();
}  // namespace navora
