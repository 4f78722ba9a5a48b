/*
 * Loads modules with dlopen, binding all symbols at once and keeping them local, from the
 * program's directory and then from ../lib/navora/ beside it. The error text of the first failed
 * attempt is kept for module_error and cleared at the start of each load.
 */
#include "platform/modules.h"

#include <dlfcn.h>

#include "platform/dos_files.h"

namespace navora {

namespace {
std::string last_module_error;
}

void* load_module(const std::string& file_name) {
    const std::string directory = program_directory();
    last_module_error.clear();
    for (const std::string& place : {directory, directory + "../lib/navora/"}) {
        void* module = ::dlopen((place + file_name).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module) return module;
        const char* why = ::dlerror();
        if (last_module_error.empty() && why) last_module_error = why;
    }
    return nullptr;
}

void* module_symbol(void* module, const char* name) { return module ? ::dlsym(module, name) : nullptr; }

const std::string& module_error() { return last_module_error; }

}  // namespace navora
