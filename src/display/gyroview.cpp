#include "display/display_ops.h"
#include "driver/errors.h"
#include "driver/program.h"

namespace navora {

void gyroview() { if (argument_count_in(3, 6)) report_error(NOT_BUILT_YET, "Gyroview"); }

}  // namespace navora
