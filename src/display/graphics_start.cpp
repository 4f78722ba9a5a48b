#include "display/graphics_start.h"

#include "core/errors.h"
#include "core/banner.h"
#include "platform/console.h"
#include "core/command_state.h"
#include "screen/graphics.h"

namespace navora {

namespace {
// A program that ends while the graphics screen is open (an error line, the
// end of a command) gets its text screen back first.
void close_graphics_at_end() { close_graph(); }
}  // namespace

bool open_graphics() {
    for (int driver : {CGA_DRIVER, EGA_DRIVER, VGA_DRIVER, HERCULES_DRIVER, IBM8514_DRIVER}) {
        if (register_graphics_driver(driver) < 0) end_program(1);
    }
    int driver = DETECT, mode = 0;
    if (display_type == 1) {
        driver = IBM8514_DRIVER;
        mode = IBM8514_LO;
    } else if (display_type == 2) {
        driver = IBM8514_DRIVER;
        mode = IBM8514_HI;
    }
    init_graph(driver, mode);
    if (graph_result() != GR_OK) {
        close_graph();
        report_error(NO_VIDEO_MODE);
        return false;
    }
    // The banner that the graphics screen erased is written again at the end;
    // registered once (a second registration is ignored). The screen closes
    // before that banner is written.
    if (!menu_mode) at_program_end(write_banner);
    at_program_end(close_graphics_at_end);
    return true;
}

}  // namespace navora
