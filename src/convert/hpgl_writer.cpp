// Slides to HPGL plot files: the plotter's preamble and scaling, one pen per
// slide colour, and pen-up and pen-down moves for every vector and the outline
// of every fill. End Point joins connected vectors and draws each from its
// nearer end; Pen Order plots one pen per pass over the slide.
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "convert/converters.h"
#include "convert/slide_writers.h"
#include "core/errors.h"
#include "slide/slide_file.h"

namespace navora {

namespace {

constexpr int PEN_COUNT = 7;  // pen 0 (none) and pens 1 to 6
constexpr double PLOT_WIDTH = 10000.0;  // the plotting area in plotter units
constexpr double PLOT_HEIGHT = 7200.0;

// Where the pen stands and whether it is down (End Point).
struct PenState {
    SlidePoint position;
    bool down = false;
};

struct Plotter {
    OutputBlock& out;
    Progress& progress;
    bool end_point;
    ScaledY scale_y;  // by slide_y_factor of the header; End Point distances ignore it
    SlidePoint pending;  // from-point of the vector about to be drawn (End Point)
    PenState pen;
};

// "x,y;" of a point, y scaled.
[[gnu::always_inline]] inline char* put_point(char* at, SlidePoint point, const ScaledY& scale_y) {
    at = format_decimal(at, point.x);
    *at++ = ',';
    at = format_decimal(at, scale_y(point.y));
    *at++ = ';';
    return at;
}

// A command, counted; command_at adds the point that it takes.
void command(Plotter& plotter, std::string_view text, long count) {
    put_text(plotter.out, text);
    progress_add(plotter.progress, count);
}

template <std::size_t N>
void command_at(Plotter& plotter, const char (&text)[N], SlidePoint point, long count) {
    char* at = append(output_room(plotter.out, 32), text);
    commit_output(plotter.out, put_point(at, point, plotter.scale_y));
    progress_add(plotter.progress, count);
}

long squared_distance(SlidePoint a, SlidePoint b) {
    long dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// A vector as it comes: pen up to its start, pen down to its end. Gives the
// end of what it wrote; counts its commands.
[[gnu::always_inline]] inline char* put_vector(char* at, SlidePoint from, SlidePoint to, const ScaledY& scale_y, long& commands) {
    at = put_point(append(at, "PU;PA"), from, scale_y);
    commands += 4;
    return put_point(append(at, "PD;PA"), to, scale_y);
}

// End Point: the pen goes to the nearer end of the vector unless it stands
// there already, then draws to the other end, where it then stands.
[[gnu::always_inline]] inline char* put_joined(char* at, SlidePoint from, SlidePoint to, PenState& pen, const ScaledY& scale_y, long& commands) {
    // Start at the nearer end. Which end that is cannot be foreseen, so the
    // ends are chosen by arithmetic rather than by a branch.
    auto from_bits = std::bit_cast<std::uint32_t>(from), to_bits = std::bit_cast<std::uint32_t>(to);
    bool nearer_to = squared_distance(to, pen.position) < squared_distance(from, pen.position);
    std::uint32_t flip = (from_bits ^ to_bits) & (0u - std::uint32_t{nearer_to});
    from = std::bit_cast<SlidePoint>(from_bits ^ flip);
    to = std::bit_cast<SlidePoint>(to_bits ^ flip);
    if (!(from == pen.position)) {
        if (pen.down) {
            at = append(at, "PU;");
            pen.down = false;
            ++commands;
        }
        at = put_point(append(at, "PA"), from, scale_y);
        ++commands;
    }
    if (!pen.down) {
        at = append(at, "PD;");
        pen.down = true;
        ++commands;
    }
    ++commands;
    pen.position = to;
    return put_point(append(at, "PA"), to, scale_y);
}

// Plots the vectors that `source` hands to the function it is given, through
// a cursor of its own: the bulk of a plot is this.
template <typename Source>
void plot_in_bulk(Plotter& plotter, Source&& source) {
    OutputBlock& out = plotter.out;
    const ScaledY& scale_y = plotter.scale_y;
    const bool join = plotter.end_point;
    char* at = out.bytes.data() + out.used;
    char* end = out.bytes.data() + OutputBlock::SIZE;  // a vector needs less than the slack past it
    long commands = 0;
    PenState pen = plotter.pen;  // here, not behind the output's bytes, so it can stay in registers
    source([&](SlidePoint from, SlidePoint to) {
        at = join ? put_joined(at, from, to, pen, scale_y, commands) : put_vector(at, from, to, scale_y, commands);
        if (at >= end) {
            commit_output(out, at);
            at = out.bytes.data() + out.used;
            end = out.bytes.data() + OutputBlock::SIZE;
        }
    });
    commit_output(out, at);
    progress_add(plotter.progress, commands);
    plotter.pen = pen;
    if (join && commands > 0) plotter.pending = pen.position;
}

void move_to(Plotter& plotter, SlidePoint point) {
    if (plotter.end_point) {
        plotter.pending = point;
    } else {
        command_at(plotter, "PU;PA", point, 2);
    }
}

// The next edge of a fill; with End Point the pending point is its start.
void draw_to(Plotter& plotter, SlidePoint to) {
    if (!plotter.end_point) {
        command_at(plotter, "PD;PA", to, 2);
        return;
    }
    long commands = 0;
    char* at = put_joined(output_room(plotter.out, 64), plotter.pending, to, plotter.pen, plotter.scale_y, commands);
    plotter.pending = plotter.pen.position;
    commit_output(plotter.out, at);
    progress_add(plotter.progress, commands);
}

// A vector of the slide, with or without End Point.
void plot_line(Plotter& plotter, SlidePoint from, SlidePoint to) {
    plot_in_bulk(plotter, [from, to](auto&& plot) { plot(from, to); });
}

// A fill's first vertex always lifts the pen and moves there.
void start_fill(Plotter& plotter, SlidePoint point) {
    plotter.pen.down = false;
    command_at(plotter, "PU;PA", point, 2);
    plotter.pen.position = plotter.pending = point;
}

void select_pen(Plotter& plotter, int pen) {
    put_text(plotter.out, "SP");
    put_decimal(plotter.out, pen);
    command(plotter, ";PU;", 2);
    plotter.pen.down = false;
}

// The pen of one pass over the slide, and whether its vectors are plotted now.
struct Pass {
    int current_pen = 0;  // 0: none selected yet in this pass
    bool drawing = false;
};

// What the passes know of each other: with Pen Order each pen is plotted in
// the first pass that meets it, and another pass follows while a pen is left.
struct PenPasses {
    bool by_pen = false;
    bool done[PEN_COUNT] = {};
    bool another = true;
};

void plot_record(Plotter& plotter, Pass& pass, PenPasses& pens, const SlideRecord& record) {
    switch (record.kind) {
        case RecordKind::Vector:
        case RecordKind::OffsetVector:
        case RecordKind::CommonEndpoint:
            // A common-endpoint vector starts at the last point: the decoder gives it as `from`.
            if (pass.drawing) plot_line(plotter, record.from, record.to);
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
            if (!pens.by_pen) {
                pass.drawing = true;
                pass.current_pen = pen;
                select_pen(plotter, pen);
            } else if (pass.current_pen == 0 && !pens.done[pen]) {
                pass.drawing = true;
                pass.current_pen = pen;
                pens.done[pen] = true;
                select_pen(plotter, pen);
            } else if (pass.current_pen != 0 && pen != pass.current_pen) {
                pass.drawing = false;
                if (!pens.done[pen]) pens.another = true;
            } else {
                pass.drawing = pass.current_pen != 0;
            }
            break;
        }
        case RecordKind::End: break;
    }
}

long truncated(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<long>(value);
}

void write_scaling(Plotter& plotter, const SlideHeader& header) {
    // Slide units per plotter unit, in single precision as the plotter driver kept it.
    auto sx = static_cast<float>(PLOT_WIDTH / header.high_x);
    auto sy = static_cast<float>(PLOT_HEIGHT / (header.high_y * plotter.scale_y.factor()));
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

// The kept records in runs, each started by a colour record (the first run
// perhaps not): under one colour a pass either plots every record or none but
// the first vertex of each fill, so a run without fills under another pen is
// passed over whole.
struct KeptRun {
    std::size_t first;
    bool has_fill;
};

struct KeptSlide {
    std::vector<KeptRecord> records;
    std::vector<KeptRun> runs{{0, false}};
};

bool is_vector(RecordKind kind) {
    return kind == RecordKind::Vector || kind == RecordKind::OffsetVector || kind == RecordKind::CommonEndpoint;
}

void keep_vector(SlidePoint from, SlidePoint to, KeptSlide& slide) {
    slide.records.push_back({RecordKind::Vector, 0, 0, from, to});
}

void keep_record(const SlideRecord& record, KeptSlide& slide) {
    std::vector<KeptRecord>& kept = slide.records;
    if (record.kind == RecordKind::Colour) slide.runs.push_back({kept.size(), false});
    if (record.kind == RecordKind::SolidFill) slide.runs.back().has_fill = true;
    if (record.kind != RecordKind::SolidFill) {
        kept.push_back({record.kind, record.colour, 0, record.from, record.to});
        return;
    }
    const int n = record.vertex_count;
    kept.push_back({record.kind, 0, static_cast<std::int16_t>(n), record.vertices[0], n > 1 ? record.vertices[1] : SlidePoint{}});
    for (int i = 2; i < n; i += 2) kept.push_back({record.kind, 0, 0, record.vertices[i], i + 1 < n ? record.vertices[i + 1] : SlidePoint{}});
}

void next_kept_record(const std::vector<KeptRecord>& kept, std::size_t& at, SlideRecord& record) {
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
}

// Room for the records of the slide in `stream`, a record being at least two
// bytes: reserved, not touched, so the memory is only taken as it is used.
std::size_t estimated_records(std::FILE* stream) {
    struct stat about {};
    if (::fstat(::fileno(stream), &about) != 0 || about.st_size <= 0) return 0;
    return std::min<std::size_t>(static_cast<std::size_t>(about.st_size) / 2, std::size_t{1} << 26);
}

}  // namespace

ConvertEnd convert_to_hpgl(std::FILE* stream, OutputBlock& out, bool by_pen, bool join_ends, Progress& progress) {
    Plotter plotter{out, progress, join_ends, ScaledY(1.0), {}, {}};
    // Plotter on; XON/XOFF handshake with blocks of 81 bytes, DC1 as XON, DC3 as XOFF.
    command(plotter, "\x1b.(;\x1b.I81;;17:\x1b.N;19:", 3);

    SlideFile slide;
    if (!open_slide_read_ahead(slide, stream)) return ConvertEnd::Truncated;
    plotter.scale_y = ScaledY(slide_y_factor(slide.header));
    write_scaling(plotter, slide.header);

    PenPasses pens;
    pens.by_pen = by_pen;
    pens.another = false;
    // The first pass decodes the slide; with Pen Order it keeps the records,
    // and the passes of the other pens go over them: the slide is decoded once.
    KeptSlide kept;
    if (by_pen) kept.records.reserve(estimated_records(stream));
    Pass pass;
    SlideRecord record;
    for (;;) {
        // Runs of vectors straight from the slide's bytes, then whatever follows
        // them. No pass plots again a run that an earlier pass plotted, so the
        // vectors plotted now are not kept; only the others are.
        if (pass.drawing) {
            plot_in_bulk(plotter, [&slide](auto&& plot) { read_slide_vectors(slide, plot); });
        } else if (by_pen) {
            read_slide_vectors(slide, [&kept](SlidePoint from, SlidePoint to) { keep_vector(from, to, kept); });
        }
        if (out.failed) return ConvertEnd::WriteFailed;
        SlideRead read = read_slide_record(slide, record);
        if (read == SlideRead::End) break;
        if (read != SlideRead::Record) return damage_of(read);
        if (by_pen && !(pass.drawing && is_vector(record.kind))) keep_record(record, kept);
        plot_record(plotter, pass, pens, record);
    }
    if (out.failed) return ConvertEnd::WriteFailed;
    while (pens.another) {
        pens.another = false;
        pass = Pass{};
        for (std::size_t run = 0; run < kept.runs.size(); ++run) {
            std::size_t at = kept.runs[run].first;
            std::size_t end = run + 1 < kept.runs.size() ? kept.runs[run + 1].first : kept.records.size();
            while (at < end) {
                if (pass.drawing && is_vector(kept.records[at].kind)) {
                    plot_in_bulk(plotter, [&](auto&& plot) {
                        for (; at < end && is_vector(kept.records[at].kind); ++at) plot(kept.records[at].a, kept.records[at].b);
                    });
                    continue;
                }
                next_kept_record(kept.records, at, record);
                plot_record(plotter, pass, pens, record);
                if (!pass.drawing && !kept.runs[run].has_fill) break;
            }
            if (out.failed) return ConvertEnd::WriteFailed;
        }
    }

    command(plotter, "PU;PA0,0;SP;", 3);
    return finish_output(out) ? ConvertEnd::Done : ConvertEnd::WriteFailed;
}

Result<Outcome> write_hpgl(const ConvertRequest& request, const Options& options, Interaction& ui) {
    return run_conversion(request, options, ui,
                          {".PLT", CANT_OPEN_PLOT, "Commands written:",
                           [](std::FILE* slide, OutputBlock& out, const Options& chosen, Progress& progress) {
                               bool by_pen = chosen.pen_order != 0, join_ends = chosen.end_point != 0;
                               return convert_to_hpgl(slide, out, by_pen, join_ends, progress);
                           }});
}

}  // namespace navora
