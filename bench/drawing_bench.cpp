// Reads a drawing of about 20 MB (made once by make_bench_drawing.py with
// ezdxf, in ASCII and in binary) and sets the time beside the time ezdxf takes
// only to read the same file, with the goal of the ratio, and the most memory
// a process that reads it holds beside the file's size. `drawing_bench
// [DIRECTORY]` keeps the drawings in DIRECTORY (default: the system's
// temporary directory).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "drawing/dxf_reader.h"

namespace {

namespace fs = std::filesystem;

constexpr double GOAL = 20;  // times the speed of ezdxf

std::string python_with_ezdxf() {
    for (const char* python : {"python3", "/usr/bin/python3"}) {
        if (std::system((std::string(python) + " -c 'import ezdxf' >/dev/null 2>&1").c_str()) == 0) return python;
    }
    return {};
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The most memory this process has held, in bytes.
double peak_bytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024;
}

// ezdxf's time to read the file, the best of `rounds`, as Python measures it.
double ezdxf_seconds(const std::string& python, const fs::path& drawing, int rounds) {
    std::string command = python + " -c \"import sys, time, ezdxf\nbest = 1e9\nfor _ in range(" +
                          std::to_string(rounds) +
                          "):\n    t = time.perf_counter(); ezdxf.readfile(sys.argv[1]); best = min(best, "
                          "time.perf_counter() - t)\nprint(best)\" '" + drawing.string() + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    double seconds = 0;
    if (!pipe || std::fscanf(pipe, "%lf", &seconds) != 1) seconds = 0;
    if (pipe) ::pclose(pipe);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    std::string python = python_with_ezdxf();
    if (python.empty()) {
        std::fprintf(stderr, "drawing_bench: ezdxf is not installed (python3-ezdxf)\n");
        return 1;
    }
    // The memory of one reading, in a process of its own.
    if (argc == 3 && std::string(argv[1]) == "--peak") {
        bool read = static_cast<bool>(navora::read_drawing(argv[2]));
        std::printf("%.0f\n", peak_bytes());
        return read ? 0 : 1;
    }
    fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "navora_drawing_bench";
    fs::create_directories(dir);
    fs::path script = fs::path(__FILE__).parent_path() / "make_bench_drawing.py";
    std::printf("%-8s %9s %10s %10s %7s %6s %11s\n", "form", "MB", "navora s", "ezdxf s", "ratio", "goal", "memory/file");
    for (const char* form : {"ascii", "binary"}) {
        fs::path drawing = dir / (std::string("BENCH-") + form + ".DXF");
        if (!fs::exists(drawing) &&
            std::system((python + " '" + script.string() + "' '" + drawing.string() + "' " + form).c_str()) != 0) {
            return 1;
        }
        double best = 1e9;
        for (int round = 0; round < 3; ++round) {
            auto start = std::chrono::steady_clock::now();
            navora::Result<navora::Drawing> read = navora::read_drawing(drawing.string());
            best = std::min(best, seconds_since(start));
            if (!read) {
                std::fprintf(stderr, "%s\n", navora::error_line(read.error()).c_str());
                return 1;
            }
        }
        double size = static_cast<double>(fs::file_size(drawing));
        double memory = 0;
        if (std::FILE* peak = ::popen(("'" + std::string(argv[0]) + "' --peak '" + drawing.string() + "'").c_str(), "r")) {
            if (std::fscanf(peak, "%lf", &memory) != 1) memory = 0;
            ::pclose(peak);
        }
        double ezdxf = ezdxf_seconds(python, drawing, 1);
        std::printf("%-8s %9.1f %10.3f %10.3f %7.1f %6.1f %11.2f\n", form, size / 1e6, best, ezdxf, ezdxf / best, GOAL,
                    memory / size);
    }
    return 0;
}
