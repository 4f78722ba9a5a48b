#include "shell/help.h"

// Placeholders until help is built.
namespace navora {

bool setup_help(const std::string&) { return true; }
void show_help() {}

}  // namespace navora
