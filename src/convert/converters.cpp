#include "convert/converters.h"

#include "driver/errors.h"
#include "driver/program.h"

namespace navora {

void write_dxf() { if (argument_count_in(3, 3)) report_error(NOT_BUILT_YET, "DXF conversion"); }
void write_hpgl() { if (argument_count_in(3, 3)) report_error(NOT_BUILT_YET, "HPGL conversion"); }
void convert_slide_format() { if (argument_count_in(3, 3)) report_error(NOT_BUILT_YET, "slide format conversion"); }

}  // namespace navora
