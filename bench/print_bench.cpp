// Prints a full VGA screen of a dense slide with every raster engine (the
// built-in record, the shipped records, and the laser record turned into the
// engines no shipped record uses), portrait and landscape: into memory, and
// as option O does into the capture file. Prints MB/s of output of each beside
// dd writing the same number of bytes. "memory" and "file" are wall-clock
// rates, "cpu" the rate into memory by the processor time used.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "display/graphics_start.h"
#include "app/program.h"
#include "core/settings.h"
#include "platform/dos_files.h"
#include "screen/graphics.h"
#include "print/print_screen.h"
#include "print/printer_driver.h"
#include "print/printer_file.h"
#include "display/drawing.h"
#include "slide_builder.h"

namespace {

namespace fs = std::filesystem;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The shipped record of that name, from NAVORA.PDL beside the program (one
// directory up from the benchmarks).
bool shipped_record(const std::string& name, navora::PrinterDefinition& record) {
    for (const std::string& dir : {navora::program_directory() + "../", navora::program_directory()}) {
        navora::FilePtr file = navora::dos_open_read(dir + navora::PRINTER_FILE_NAME);
        if (!file) continue;
        navora::PrinterList list = navora::read_printer_names(file.get(), name);
        if (list.preselected >= 0) return navora::read_printer_record(file.get(), list.preselected, record);
    }
    return false;
}

// CPU seconds of this thread: on a busy machine the wall clock also counts
// the time others had the processor.
double cpu_seconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// dd writing `bytes` bytes into a file of the directory, in MB/s (best of 5).
double dd_rate(const fs::path& dir, std::uintmax_t bytes) {
    std::string command = "dd if=/dev/zero of='" + (dir / "DD.OUT").string() + "' bs=64K count=" +
                          std::to_string(bytes) + " iflag=count_bytes status=none";
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) std::exit(1);
        best = std::min(best, seconds_since(start));
    }
    return static_cast<double>(bytes) / best / 1e6;
}

// The record printed into memory (the engine and the driver alone) and as
// option O prints it into the capture file; MB/s of output for each, and dd's
// rate for the same bytes beside them.
void print_and_report(const std::string& what, const navora::PrinterDefinition& record, const fs::path& dir) {
    for (int orientation = 0; orientation < 2; ++orientation) {
        const navora::ScreenPrintRequest request{record, 2, orientation != 0, navora::program_settings.normal_color};
        double to_file = 1e9;
        for (int round = 0; round < 5; ++round) {
            auto start = std::chrono::steady_clock::now();
            if (!navora::print_graphics_screen(request)) std::exit(1);
            to_file = std::min(to_file, seconds_since(start));
        }
        auto bytes = fs::file_size(dir / "NAVORA.PRN");
        // The same page into memory, at the scales option O chose.
        double to_memory = 1e9, cpu = 1e9;
        std::vector<std::uint8_t> memory;
        navora::PrinterDriver driver({&record, 1});
        const navora::PageRequest page = navora::graphics_screen_page(record, orientation != 0);
        for (int round = 0; round < 50; ++round) {  // a page takes a millisecond or less
            memory.clear();
            memory.reserve(bytes + 4096);
            auto start = std::chrono::steady_clock::now();
            double cpu_start = cpu_seconds();
            if (!navora::open_printer_memory(driver, memory, 1)) std::exit(1);
            navora::print_screen_region(driver, page);
            navora::close_printer(driver, true);
            to_memory = std::min(to_memory, seconds_since(start));
            cpu = std::min(cpu, cpu_seconds() - cpu_start);
        }
        double mb = static_cast<double>(bytes) / 1e6;
        std::printf("%-26s %-9s %9lu %9.0f %9.0f %9.0f %9.0f\n", what.c_str(), orientation ? "landscape" : "portrait",
                    static_cast<unsigned long>(bytes), mb / to_memory, mb / std::max(cpu, 1e-9), mb / to_file,
                    dd_rate(dir, bytes));
    }
}

}  // namespace

int main() {
    ::setenv("NAVORA_DISPLAY", "headless", 1);
    ::setenv("NAVORA_ADAPTER", "vga", 1);
    ::unsetenv("NAVORA_KEYS");
    ::unsetenv("NAVORA_SNAPSHOT");
    fs::path dir = fs::temp_directory_path() / ("navora-print-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path slide = dir / "DENSE.SLD";
    navora::tools::mixed_slide(200000).write(slide.string());
    fs::current_path(dir);  // the capture file NAVORA.PRN goes here

    if (!navora::open_graphics(navora::Options{})) return 1;
    std::FILE* in = std::fopen(slide.c_str(), "rb");
    if (!in) return 1;
    navora::DisplayState state;
    if (!navora::draw_slide(in, "", {"DENSE", "DENSE"}, navora::Options{}, state)) return 1;
    std::fclose(in);
    long lit = 0;
    for (int y = 0; y <= navora::get_max_y(); ++y) {
        for (int x = 0; x <= navora::get_max_x(); ++x) lit += navora::get_pixel(x, y) != 0;
    }
    std::printf("VGA screen %d x %d, %ld of its pixels lit\n", navora::get_max_x() + 1, navora::get_max_y() + 1, lit);

    std::printf("\nMB/s of printer output (goal: 200 or more)\n");
    std::printf("%-26s %-9s %9s %9s %9s %9s %9s\n", "record", "", "bytes", "memory", "cpu", "file", "dd");
    print_and_report("built-in (Epson FX-85) V", navora::builtin_printer_definition(), dir);
    // The shipped records, and the engines no shipped record uses made from
    // the laser record by their mode letter.
    for (const char* name : {"24-pin dot matrix 180dpi", "Colour 9-pin, 4 ribbons", "Laser (PCL) 300 dpi",
                             "PostScript 300 dpi"}) {
        navora::PrinterDefinition record{};
        if (!shipped_record(name, record)) {
            std::printf("%s: no NAVORA.PDL beside the program\n", name);
            continue;
        }
        print_and_report(std::string(name) + " " + record.raster_mode, record, dir);
        if (record.raster_mode == 'P') {
            for (char mode : {'F', 'H', 'C', 'Q'}) {
                record.raster_mode = mode;
                print_and_report(std::string("laser 300 dpi as ") + mode, record, dir);
            }
        }
    }
    navora::close_graph();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    return 0;
}
