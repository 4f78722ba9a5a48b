#include "export/export.h"

#include "platform/console.h"

// Placeholder until export is built.
namespace navora {

int export_main(const std::vector<std::string>&) {
    console_write_error("Error: export is not built yet.\n");
    return 1;
}

}  // namespace navora
