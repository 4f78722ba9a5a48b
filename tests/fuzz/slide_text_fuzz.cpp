// Fuzz entry point: any bytes, as a slide and as slide text. A slide's text
// must give the slide back byte for byte, and a text that reads must read the
// same again after a trip through its slide.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "slide/slide_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace navora;
    std::span<const std::uint8_t> bytes(data, size);
    if (Result<std::string> text = slide_to_text(bytes, "FUZZ.SLD")) {
        Result<std::vector<std::uint8_t>> back = slide_from_text(*text, "FUZZ.TXT");
        if (!back || !std::equal(back->begin(), back->end(), bytes.begin(), bytes.end())) __builtin_trap();
    }
    std::string_view as_text(reinterpret_cast<const char*>(data), size);
    if (Result<std::vector<std::uint8_t>> slide = slide_from_text(as_text, "FUZZ.TXT")) {
        Result<std::string> text = slide_to_text(*slide, "FUZZ.SLD");
        if (!text) __builtin_trap();
        Result<std::vector<std::uint8_t>> again = slide_from_text(*text, "FUZZ.TXT");
        if (!again || *again != *slide) __builtin_trap();
    }
    return 0;
}
