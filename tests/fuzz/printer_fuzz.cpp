// Fuzz entry point: any bytes as a printer record (from NAVORA.PDL or the
// saved defaults), opened and used to print a small screen into memory, so
// that every control string, placeholder and engine setting is read.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/printer_definition.h"
#include "print/printer_driver.h"

namespace {
int checkered(int x, int y) { return (x ^ y) & 15; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace navora;
    std::uint8_t bytes[PRINTER_DEFINITION_SIZE] = {};
    std::copy(data, data + std::min(size, sizeof bytes), bytes);
    PrinterDefinition record = decode_printer_definition(bytes);
    PrinterDriver driver({&record, 1});
    PageRequest page;
    page.screen.pixel = checkered;
    page.screen.max_x = 47;
    page.screen.max_y = 31;
    page.orientation = size > PRINTER_DEFINITION_SIZE ? data[PRINTER_DEFINITION_SIZE] % 3 : 0;
    std::vector<std::uint8_t> out;
    if (open_printer_memory(driver, out, 1, {}, 1 << 20)) {
        print_screen_region(driver, page);
        close_printer(driver, true);
    }
    return 0;
}
