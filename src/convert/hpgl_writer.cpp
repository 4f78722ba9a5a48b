// Slides to HPGL plot files: the plotter's preamble and scaling, one pen per
// slide colour, and pen-up and pen-down moves for every vector and the outline
// of every fill. End Point joins connected vectors and draws each from its
// nearer end; Pen Order plots one pen per pass over the slide.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "convert/converters.h"
#include "convert/slide_writers.h"
#include "driver/errors.h"
#include "driver/files.h"
#include "driver/program.h"
#include "slide/slide_file.h"

namespace navora {

namespace {

constexpr int PEN_COUNT = 7;  // pen 0 (none) and pens 1 to 6
constexpr double PLOT_WIDTH = 10000.0;  // the plotting area in plotter units
constexpr double PLOT_HEIGHT = 7200.0;

struct Plotter {
    OutputBlock& out;
    Progress& progress;
    bool end_point;
    double y_factor;  // slide_y_factor of the header; End Point distances ignore it
    SlidePoint pen_position;  // where the pen stands (End Point)
    SlidePoint pending;       // from-point of the vector about to be drawn (End Point)
    bool pen_down = false;
};

void put_point(Plotter& plotter, SlidePoint point) {
    char* start = output_room(plotter.out, 32);
    char* at = format_decimal(start, point.x);
    *at++ = ',';
    at = format_decimal(at, scaled_y(point.y, plotter.y_factor));
    *at++ = ';';
    plotter.out.used += static_cast<std::size_t>(at - start);
}

// A command, counted; command_at adds the point that it takes.
void command(Plotter& plotter, std::string_view text, long count) {
    put_text(plotter.out, text);
    progress_add(plotter.progress, count);
}

void command_at(Plotter& plotter, std::string_view text, SlidePoint point, long count) {
    put_text(plotter.out, text);
    put_point(plotter, point);
    if (plotter.out.used >= OutputBlock::SIZE) flush_output(plotter.out);
    progress_add(plotter.progress, count);
}

long squared_distance(SlidePoint a, SlidePoint b) {
    long dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

void move_to(Plotter& plotter, SlidePoint point) {
    if (plotter.end_point) {
        plotter.pending = point;
    } else {
        command_at(plotter, "PU;PA", point, 2);
    }
}

void draw_to(Plotter& plotter, SlidePoint to) {
    if (!plotter.end_point) {
        command_at(plotter, "PD;PA", to, 2);
        return;
    }
    SlidePoint from = plotter.pending;
    SlidePoint& pen = plotter.pen_position;
    if (squared_distance(to, pen) < squared_distance(from, pen)) std::swap(from, to);  // start at the nearer end
    if (!(from == pen)) {
        if (plotter.pen_down) {
            command(plotter, "PU;", 1);
            plotter.pen_down = false;
        }
        command_at(plotter, "PA", from, 1);
    }
    if (!plotter.pen_down) {
        command(plotter, "PD;", 1);
        plotter.pen_down = true;
    }
    command_at(plotter, "PA", to, 1);
    plotter.pen_position = plotter.pending = to;
}

// A fill's first vertex always lifts the pen and moves there.
void start_fill(Plotter& plotter, SlidePoint point) {
    plotter.pen_down = false;
    command_at(plotter, "PU;PA", point, 2);
    plotter.pen_position = plotter.pending = point;
}

void select_pen(Plotter& plotter, int pen) {
    put_text(plotter.out, "SP");
    put_decimal(plotter.out, pen);
    command(plotter, ";PU;", 2);
    plotter.pen_down = false;
}

// The pen of one pass over the slide, and whether its vectors are plotted now.
struct Pass {
    int current_pen = 0;  // 0: none selected yet in this pass
    bool drawing = false;
};

long truncated(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<long>(value);
}

void write_scaling(Plotter& plotter, const SlideHeader& header) {
    // Slide units per plotter unit, in single precision as the plotter driver kept it.
    auto sx = static_cast<float>(PLOT_WIDTH / header.high_x);
    auto sy = static_cast<float>(PLOT_HEIGHT / (header.high_y * plotter.y_factor));
    float scale = sx < sy ? sx : sy;
    put_text(plotter.out, "IN;SC0,");
    put_decimal(plotter.out, truncated(PLOT_WIDTH / scale));
    put_text(plotter.out, ",0,");
    put_decimal(plotter.out, truncated(PLOT_HEIGHT / scale));
    command(plotter, ";", 2);
}

// A record as Pen Order keeps it between passes: twelve bytes, a fill's
// vertices two to a record after its first two.
struct KeptRecord {
    RecordKind kind;
    std::uint8_t colour;
    std::int16_t count;  // a fill's vertices; 0 in the records that carry the rest
    SlidePoint a, b;
};

void keep_record(const SlideRecord& record, std::vector<KeptRecord>& kept) {
    if (record.kind != RecordKind::SolidFill) {
        kept.push_back({record.kind, record.colour, 0, record.from, record.to});
        return;
    }
    const int n = record.vertex_count;
    kept.push_back({record.kind, 0, static_cast<std::int16_t>(n), record.vertices[0], n > 1 ? record.vertices[1] : SlidePoint{}});
    for (int i = 2; i < n; i += 2) kept.push_back({record.kind, 0, 0, record.vertices[i], i + 1 < n ? record.vertices[i + 1] : SlidePoint{}});
}

bool next_kept_record(const std::vector<KeptRecord>& kept, std::size_t& at, SlideRecord& record) {
    if (at >= kept.size()) return false;
    const KeptRecord& first = kept[at++];
    record.kind = first.kind;
    record.colour = first.colour;
    record.from = first.a;
    record.to = first.b;
    if (first.kind == RecordKind::SolidFill) {
        const int n = first.count;
        record.vertex_count = first.count;
        record.vertices[0] = first.a;
        if (n > 1) record.vertices[1] = first.b;
        for (int i = 2; i < n; i += 2) {
            const KeptRecord& more = kept[at++];
            record.vertices[i] = more.a;
            if (i + 1 < n) record.vertices[i + 1] = more.b;
        }
    }
    return true;
}

}  // namespace

ConvertEnd convert_to_hpgl(std::FILE* stream, OutputBlock& out, bool by_pen, bool join_ends, Progress& progress) {
    Plotter plotter{out, progress, join_ends, 1.0, {}, {}, false};
    // Plotter on; XON/XOFF handshake with blocks of 81 bytes, DC1 as XON, DC3 as XOFF.
    command(plotter, "\x1b.(;\x1b.I81;;17:\x1b.N;19:", 3);

    SlideFile slide;
    if (!open_slide_read_ahead(slide, stream)) return ConvertEnd::Truncated;
    plotter.y_factor = slide_y_factor(slide.header);
    write_scaling(plotter, slide.header);

    bool pen_done[PEN_COUNT] = {};
    bool another_pass = true;
    // Pen Order: the first pass keeps the records it decodes, and the passes
    // of the other pens go over them: the slide is decoded once.
    std::vector<KeptRecord> kept;
    for (bool first = true; another_pass; first = false) {
        another_pass = false;
        std::size_t replay = 0;
        Pass pass;
        SlideRecord record;
        for (;;) {
            if (first) {
                SlideRead read = read_slide_record(slide, record);
                if (read == SlideRead::End) break;
                if (read != SlideRead::Record) return damage_of(read);
                if (by_pen) keep_record(record, kept);
            } else if (!next_kept_record(kept, replay, record)) {
                break;
            }
            switch (record.kind) {
                case RecordKind::Vector:
                case RecordKind::OffsetVector:
                case RecordKind::CommonEndpoint:
                    // A common-endpoint vector starts at the last point: the decoder gives it as `from`.
                    if (pass.drawing) {
                        move_to(plotter, record.from);
                        draw_to(plotter, record.to);
                    }
                    break;
                case RecordKind::SolidFill: {
                    const SlidePoint* v = record.vertices;
                    int n = record.vertex_count;
                    start_fill(plotter, v[0]);
                    if (!pass.drawing) break;
                    for (int i = 1; i < n; ++i) draw_to(plotter, v[i]);
                    move_to(plotter, v[n - 1]);
                    draw_to(plotter, v[0]);
                    break;
                }
                case RecordKind::Colour: {
                    int pen = record.colour;
                    while (pen > 6) pen -= 6;
                    if (!by_pen) {
                        pass.drawing = true;
                        pass.current_pen = pen;
                        select_pen(plotter, pen);
                    } else if (pass.current_pen == 0 && !pen_done[pen]) {
                        pass.drawing = true;
                        pass.current_pen = pen;
                        pen_done[pen] = true;
                        select_pen(plotter, pen);
                    } else if (pass.current_pen != 0 && pen != pass.current_pen) {
                        pass.drawing = false;
                        if (!pen_done[pen]) another_pass = true;
                    } else {
                        pass.drawing = pass.current_pen != 0;
                    }
                    break;
                }
                case RecordKind::End: break;
            }
            if (out.failed) return ConvertEnd::WriteFailed;
        }
    }

    command(plotter, "PU;PA0,0;SP;", 3);
    return finish_output(out) ? ConvertEnd::Done : ConvertEnd::WriteFailed;
}

void write_hpgl() {
    run_conversion(".PLT", plot_path, CANT_OPEN_PLOT, "Commands written:", [](std::FILE* slide, OutputBlock& out, Progress& progress) {
        return convert_to_hpgl(slide, out, pen_order != 0, end_point != 0, progress);
    });
}

}  // namespace navora
