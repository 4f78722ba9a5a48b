// Converting slides: to DXF, to HPGL, and between the old and new header forms.
#pragma once

namespace navora {

void write_dxf();             // "C"
void write_hpgl();            // "H"
void convert_slide_format();  // "+" and "-"

}  // namespace navora
