/*
 * Dispatches on the upper-cased raster mode of the loaded record. F, H and P share the row engine
 * in plain row form, while C, Q and S choose its plane, level and PostScript kinds. D goes to the
 * colour-pass engine, and every other letter goes to the column engine.
 */
#include "print/raster_engines.h"

#include "platform/text_case.h"

namespace navora {

bool run_raster_engine(PrinterDriver& driver) {
    using namespace raster;
    switch (upper_ascii(driver.record.raster_mode)) {
        case 'H':
        case 'F':
        case 'P': return row_engine(driver, RowKind::Rows);
        case 'C': return row_engine(driver, RowKind::Planes);
        case 'Q': return row_engine(driver, RowKind::Levels);
        case 'S': return row_engine(driver, RowKind::PostScript);
        case 'D': return colour_pass_engine(driver);
        default: return column_engine(driver);
    }
}

}  // namespace navora
