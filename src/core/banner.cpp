/*
 * Splices NAVORA_VERSION into the banner literal at compile time and writes the result to the
 * console.
 */
#include "core/banner.h"

#include "platform/console.h"

namespace navora {

const char* banner_text() { return "\nNavora " NAVORA_VERSION " - AutoCAD slide and slide library utility\n"; }

void write_banner() { console_write(banner_text()); }

}  // namespace navora
