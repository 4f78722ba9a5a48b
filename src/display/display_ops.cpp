#include "display/display_ops.h"

#include "driver/errors.h"
#include "driver/program.h"

namespace navora {

void show_slide() {
    bool view = command_option() == 'V' || entry_mode;
    if (argument_count_in(view ? 4 : 3, view ? 7 : 6)) report_error(NOT_BUILT_YET, "display");
}
void flip_library() { if (argument_count_in(3, 4)) report_error(NOT_BUILT_YET, "flip"); }
void quad_view() { if (argument_count_in(4, 7)) report_error(NOT_BUILT_YET, "quad view"); }
void gyroview() { if (argument_count_in(3, 6)) report_error(NOT_BUILT_YET, "Gyroview"); }
void play_slideshow() { if (argument_count_in(3, 3)) report_error(NOT_BUILT_YET, "slideshow"); }

}  // namespace navora
