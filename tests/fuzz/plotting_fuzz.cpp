// Fuzz entry point: any bytes as a DXF drawing, made into a small slide with a
// small cap on its vectors. A slide made must read back to its end record.
#include <cstdint>
#include <cstdio>

#include "drawing/dxf_reader.h"
#include "plotting/plot_drawing.h"
#include "slide/slide_file.h"

using namespace navora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Result<Drawing> drawing = read_drawing(std::span<const std::uint8_t>(data, size), "FUZZ.DXF");
    if (!drawing) return 0;
    PlotRequest request;
    request.name = "FUZZ.DXF";
    request.width = 320;
    request.height = 200;
    request.max_vectors = 2000;
    Result<PlottedSlide> slide = plot_drawing(*drawing, request);
    if (!slide) return 0;
    std::FILE* bytes = fmemopen(slide->bytes.data(), slide->bytes.size(), "rb");
    SlideFile decoded;
    if (!open_slide(decoded, bytes)) __builtin_trap();
    SlideRecord record;
    SlideRead read;
    std::size_t records = 0;
    while ((read = read_slide_record(decoded, record)) == SlideRead::Record) {
        auto off_screen = [](SlidePoint p) { return p.x < 0 || p.x > 319 || p.y < 0 || p.y > 199; };
        if (record.kind == RecordKind::SolidFill) {
            for (int i = 0; i < record.vertex_count; ++i) {
                if (off_screen(record.vertices[i])) __builtin_trap();
            }
        } else if (record.kind != RecordKind::Colour && (off_screen(record.from) || off_screen(record.to))) {
            __builtin_trap();
        }
        ++records;
    }
    std::fclose(bytes);
    if (read != SlideRead::End || records > 2 * request.max_vectors) __builtin_trap();
    return 0;
}
