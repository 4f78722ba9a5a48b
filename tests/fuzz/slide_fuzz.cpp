// Fuzz entry point: any bytes, read as a slide from memory, to the end.
#include <cstdint>
#include <cstdio>

#include "slide/slide_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!stream) return 0;
    navora::SlideFile slide;
    if (navora::open_slide(slide, stream)) {
        navora::SlideRecord record;
        // Every record takes at least two bytes, so this loop ends with the data.
        while (navora::read_slide_record(slide, record) == navora::SlideRead::Record) {
            if (record.kind == navora::RecordKind::SolidFill &&
                (record.vertex_count < 1 || record.vertex_count > navora::MAX_FILL_VERTICES)) {
                __builtin_trap();
            }
        }
    }
    std::fclose(stream);
    return 0;
}
