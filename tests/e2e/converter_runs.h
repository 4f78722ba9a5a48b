// Running the converters on slides in a scratch directory, reading what they
// wrote, and the outside programs (ezdxf, hp2xx) that check their files.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <utility>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "slide/slide_file.h"
#include "slide_builder.h"
#include "support/test_support.h"

namespace navora::test {

struct Converted {
    RunResult run;
    std::optional<std::vector<std::uint8_t>> output;  // none: no output file
    std::vector<std::string> files;                  // what the directory holds afterwards
    std::string text() const { return output ? std::string(output->begin(), output->end()) : std::string(); }
};

inline std::vector<std::string> directory_names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs in `dir`, with `input` as standard input when given.
inline RunOptions in_dir(const fs::path& dir, std::optional<std::string> input = {}) {
    RunOptions options;
    options.cwd = dir;
    options.input = std::move(input);
    return options;
}

// Writes the slide as SLIDE.SLD, runs `navora <option> SLIDE` there and reads
// SLIDE<extension>.
inline Converted convert_bytes(const std::string& option, const std::vector<std::uint8_t>& slide,
                               const std::string& extension, std::optional<std::string> input = {}) {
    ScratchDir dir;
    write_file(dir / "SLIDE.SLD", slide);
    Converted result;
    result.run = run_navora({option, "slide"}, in_dir(dir.path, input));
    fs::path output = dir / ("SLIDE" + extension);
    if (fs::exists(output)) result.output = read_file(output);
    result.files = directory_names(dir.path);
    return result;
}

inline Converted convert(const std::string& option, const tools::SlideBuilder& slide, const std::string& extension) {
    return convert_bytes(option, slide.bytes(), extension);
}

// The output of a shell command and its status.
struct Shell {
    int status = -1;
    std::string out;
};

inline Shell shell(const std::string& command) {
    Shell result;
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, got);
    int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline bool have_hp2xx() { return shell("command -v hp2xx").status == 0; }

// ---- proportions ----

struct Box {
    double left = std::numeric_limits<double>::infinity();
    double bottom = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
    double top = -std::numeric_limits<double>::infinity();
    bool empty() const { return left > right; }
    double width() const { return right - left; }
    double height() const { return top - bottom; }
    void add(double x, double y) {
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
};

inline std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.left << "," << b.bottom << ")-(" << b.right << "," << b.top << ")";
}

// The box of the slide's points with y × the y factor, computed here from the
// header: of every vector and fill (`plotted_only`: of those a plotter draws,
// after a colour that selects a pen other than 0). `whole` truncates y toward
// zero as ASCII DXF and HPGL do.
inline Box slide_box(const std::vector<std::uint8_t>& bytes, bool plotted_only, bool whole) {
    std::vector<std::uint8_t> copy = bytes;
    std::FILE* stream = fmemopen(copy.data(), copy.size(), "rb");
    SlideFile slide;
    Box box;
    if (stream && open_slide(slide, stream)) {
        const SlideHeader& h = slide.header;
        double factor = h.high_x / (h.high_y * h.aspect_ratio);
        if (std::fabs(factor - 1) <= 1e-6) factor = 1;
        auto add = [&](SlidePoint p) {
            double y = p.y * factor;
            box.add(p.x, whole ? std::trunc(y) : y);
        };
        bool plotting = !plotted_only;
        SlideRecord record;
        while (read_slide_record(slide, record) == SlideRead::Record) {
            if (record.kind == RecordKind::Colour) {
                if (plotted_only) plotting = record.colour != 0;  // colour 0 is pen 0: no pen
            } else if (plotting && record.kind == RecordKind::SolidFill) {
                for (int i = 0; i < record.vertex_count; ++i) add(record.vertices[i]);
            } else if (plotting) {
                add(record.from);
                add(record.to);
            }
        }
    }
    if (stream) std::fclose(stream);
    return box;
}

// A circle drawn on a CGA screen (640 × 200 pixels shown at 4:3): its pixels
// are 2.4 times as high as they are wide, so it is 2.4 times as wide as high
// in pixels.
inline std::vector<std::uint8_t> cga_circle() {
    tools::SlideBuilder s;
    s.high_x = 639;
    s.high_y = 199;
    s.aspect_ratio = 4.0 / 3;
    const double pixel_height = 639 / (199 * (4.0 / 3));
    s.colour(1);
    const double pi = std::acos(-1.0);
    auto at = [&](int i) {
        double angle = 2 * pi * i / 72;
        return std::pair<int, int>{static_cast<int>(std::lround(320 + 150 * std::cos(angle))),
                                   static_cast<int>(std::lround(100 + 150 / pixel_height * std::sin(angle)))};
    };
    for (int i = 0; i < 72; ++i) {
        auto [x1, y1] = at(i);
        auto [x2, y2] = at(i + 1);
        s.vector(x1, y1, x2, y2);
    }
    return s.end().bytes();
}

}  // namespace navora::test
