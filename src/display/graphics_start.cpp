#include "display/graphics_start.h"

#include "core/banner.h"
#include "platform/console.h"
#include "screen/graphics.h"

namespace navora {

namespace {
// A program that ends while the graphics screen is open (an error line, the
// end of a command) gets its text screen back first.
void close_graphics_at_end() { close_graph(); }
}  // namespace

Result<Outcome> open_graphics(const Options& options) {
    for (int driver : {CGA_DRIVER, EGA_DRIVER, VGA_DRIVER, HERCULES_DRIVER, IBM8514_DRIVER}) {
        if (register_graphics_driver(driver) < 0) return fail(NO_VIDEO_MODE);
    }
    int driver = DETECT, mode = 0;
    if (options.display_type == 1) {
        driver = IBM8514_DRIVER;
        mode = IBM8514_LO;
    } else if (options.display_type == 2) {
        driver = IBM8514_DRIVER;
        mode = IBM8514_HI;
    }
    init_graph(driver, mode);
    if (graph_result() != GR_OK) {
        close_graph();
        return fail(NO_VIDEO_MODE);
    }
    // The banner that the graphics screen erased is written again at the end;
    // registered once (a second registration is ignored: the shell has already
    // registered it when it started). The screen closes before that banner is
    // written.
    at_program_end(write_banner);
    at_program_end(close_graphics_at_end);
    return Outcome::Done;
}

}  // namespace navora
