// Converts a slide of 1,000,000 vectors to ASCII DXF, binary DXF and HPGL (plain
// and with End Point and Pen Order) and sets each time beside the time dd takes
// to write the same number of bytes from /dev/zero (wall and CPU time, each the
// best of five), with the goal of each ratio. Both write a new file each time:
// replacing a file's contents makes ext4 write the old ones out first, which
// would only add noise. `convert_bench NAME...` runs the conversions named.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "convert/slide_writers.h"
#include "slide_builder.h"

namespace {

namespace fs = std::filesystem;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// CPU seconds (user and system) of this process, and of its finished children.
double cpu_seconds(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Wall and CPU seconds, each the best of the rounds: on a busy machine the
// CPU times still compare the work done.
struct Timing {
    double seconds = 1e9;
    double cpu = 1e9;
    std::uintmax_t bytes = 0;
};

template <typename Convert>
Timing best_of(int rounds, const fs::path& slide, const fs::path& output, Convert convert) {
    Timing best;
    for (int round = 0; round < rounds; ++round) {
        fs::remove(output);
        auto start = std::chrono::steady_clock::now();
        double cpu_start = cpu_seconds(RUSAGE_SELF);
        std::FILE* in = std::fopen(slide.c_str(), "rb");
        std::FILE* out = std::fopen(output.c_str(), "wb");
        if (!in || !out) std::exit(1);
        std::setvbuf(in, nullptr, _IOFBF, 1 << 16);
        navora::OutputBlock block;
        block.file = out;
        navora::Progress progress;
        navora::ConvertEnd end = convert(in, block, progress);
        std::fclose(in);
        if (std::fclose(out) != 0 || end != navora::ConvertEnd::Done) std::exit(1);
        best.seconds = std::min(best.seconds, seconds_since(start));
        best.cpu = std::min(best.cpu, cpu_seconds(RUSAGE_SELF) - cpu_start);
        best.bytes = fs::file_size(output);
    }
    return best;
}

Timing dd_seconds(int rounds, const fs::path& output, std::uintmax_t bytes) {
    std::string command = "dd if=/dev/zero of='" + output.string() + "' bs=64K count=" + std::to_string(bytes) +
                          " iflag=count_bytes status=none";
    Timing best;
    for (int round = 0; round < rounds; ++round) {
        fs::remove(output);
        auto start = std::chrono::steady_clock::now();
        double cpu_start = cpu_seconds(RUSAGE_CHILDREN);
        if (std::system(command.c_str()) != 0) std::exit(1);
        best.seconds = std::min(best.seconds, seconds_since(start));
        best.cpu = std::min(best.cpu, cpu_seconds(RUSAGE_CHILDREN) - cpu_start);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const long vectors = 1000000;
    const int rounds = 5;
    fs::path dir = fs::temp_directory_path() / "navora_convert_bench";
    fs::create_directories(dir);
    fs::path slide = dir / "BENCH.SLD", output = dir / "BENCH.OUT", zeros = dir / "ZEROS.OUT";

    // Vectors in runs of one colour, the colours taking turns, as a drawing has them.
    navora::tools::SlideBuilder builder;
    builder.high_x = 4095;
    builder.high_y = 3071;
    builder.body.reserve(static_cast<std::size_t>(vectors) * 8 + 4096);
    unsigned state = 1;
    for (long i = 0; i < vectors; ++i) {
        if (i % 1000 == 0) builder.colour(static_cast<int>(1 + (i / 1000) % 7));
        state = state * 1103515245u + 12345u;
        int x = static_cast<int>((state >> 8) % 4000), y = static_cast<int>((state >> 12) % 3000);
        builder.vector(x, y, x + static_cast<int>(state % 60), y + static_cast<int>((state >> 4) % 60));
    }
    builder.end().write(slide.string());

    struct Case {
        const char* name;
        bool dxf, binary, pen_order, end_point;
    };
    const Case cases[] = {
        {"ASCII DXF", true, false, false, false},
        {"binary DXF", true, true, false, false},
        {"HPGL", false, false, false, false},
        {"HPGL, End Point", false, false, false, true},
        {"HPGL, Pen Order", false, false, true, false},
        {"HPGL, both", false, false, true, true},
    };
    std::printf("slide of %ld vectors, %ju bytes; best of %d runs\n", vectors,
                static_cast<std::uintmax_t>(fs::file_size(slide)), rounds);
    std::printf("%-18s %9s %12s %12s %9s %7s %9s %7s %6s\n", "conversion", "seconds", "output bytes", "vectors/s",
                "dd secs", "x dd", "cpu secs", "x dd", "goal");
    const double goals[] = {2.0, 1.5, 1.5, 3.0, 3.0, 3.0};
    int index = 0;
    for (const Case& c : cases) {
        bool wanted = argc == 1;
        for (int i = 1; i < argc; ++i) wanted = wanted || std::string(argv[i]) == c.name;
        if (!wanted) {
            ++index;
            continue;
        }
        Timing timing = best_of(rounds, slide, output, [&](std::FILE* in, navora::OutputBlock& out, navora::Progress& p) {
            return c.dxf ? navora::convert_to_dxf(in, out, c.binary, p)
                         : navora::convert_to_hpgl(in, out, c.pen_order, c.end_point, p);
        });
        Timing dd = dd_seconds(rounds, zeros, timing.bytes);
        std::printf("%-18s %9.3f %12ju %12.0f %9.3f %7.1f %9.3f %7.1f %6.1f\n", c.name, timing.seconds, timing.bytes,
                    static_cast<double>(vectors) / timing.seconds, dd.seconds, timing.seconds / dd.seconds, timing.cpu,
                    timing.cpu / std::max(dd.cpu, 1e-6), goals[index++]);
    }
    fs::remove_all(dir);
    return 0;
}
