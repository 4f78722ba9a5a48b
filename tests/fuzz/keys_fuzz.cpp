// Fuzz entry point: any text as a key script (NAVORA_KEYS).
#include <cstdint>
#include <string>

#include "platform/keyboard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    navora::parse_key_script(text, error);
    navora::key_code_of_name(text);
    return 0;
}
