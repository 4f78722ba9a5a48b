#include "shell/shell.h"

#include "driver/errors.h"

namespace navora {

void run_shell() { report_error(NOT_BUILT_YET, "menu shell (start with an option; \"navora ?\" lists them)"); }

}  // namespace navora
