// Optional parts of the program that pull in heavy libraries (the window, the
// picture exporters) are built as loadable modules and loaded only when used:
// a command that never opens a window or exports a picture never maps them.
#pragma once

#include <string>

namespace navora {

// Loads a module by its file name ("navora_window.so"): beside the running
// program first, then in ../lib/navora/ of its directory (an installed
// program). Null when it is missing or does not load; module_error() then says why.
void* load_module(const std::string& file_name);

// A function or variable of a loaded module, or null.
void* module_symbol(void* module, const char* name);

const std::string& module_error();

}  // namespace navora
