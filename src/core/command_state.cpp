/*
 * Defines the argument table, option flags and paths declared in the header, with helpers that
 * grow the table and check the argument count.
 */
#include "core/command_state.h"

#include "core/errors.h"

namespace navora {

std::vector<std::string> argument_slots;
std::int16_t argument_count = 0;
bool menu_mode = false;
bool entry_mode = false;

std::int16_t display_type = 0;
std::int16_t print_after_display = 0;
std::int16_t show_names = 0;
std::int16_t lpt_port = 0;
std::int16_t pen_order = 0;
std::int16_t end_point = 0;
std::int16_t dxf_format = 0;
std::int16_t page_orientation = 0;

std::string dxf_path, plot_path, slideshow_path, library_path, slide_path;

// Resizing can move the vector's storage, so a reference returned earlier is invalid after a call
// with a larger index.
std::string& slot(int index) {
    if (index >= static_cast<int>(argument_slots.size())) argument_slots.resize(static_cast<std::size_t>(index) + 1);
    return argument_slots[static_cast<std::size_t>(index)];
}

bool argument_count_in(int low, int high) {
    if (argument_count >= low && argument_count <= high) return true;
    report_error(WRONG_ARGUMENT_COUNT);
    return false;
}

// Gives '\0' when slot 1 is empty, so an absent option never reads past the string.
char command_option() { return slot(1).empty() ? '\0' : slot(1)[0]; }

}  // namespace navora
