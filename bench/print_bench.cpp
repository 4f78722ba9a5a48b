// Prints a full VGA screen of a dense slide, as option O does, with the
// built-in record and with the shipped PostScript record, portrait and
// landscape, into the capture file; prints the best time and the bytes of each.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "display/graphics_start.h"
#include "driver/program.h"
#include "driver/settings.h"
#include "platform/dos_files.h"
#include "platform/graphics.h"
#include "print/print_screen.h"
#include "print/printer_file.h"
#include "slide/renderer.h"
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

void print_and_report(const char* what, const navora::PrinterDefinition& record, const fs::path& dir) {
    navora::program_settings.printer = record;
    for (int orientation = 0; orientation < 2; ++orientation) {
        navora::page_orientation = static_cast<std::int16_t>(orientation);
        double best = 1e9;
        for (int round = 0; round < 5; ++round) {
            auto start = std::chrono::steady_clock::now();
            if (!navora::print_graphics_screen(2)) std::exit(1);
            best = std::min(best, seconds_since(start));
        }
        auto bytes = fs::file_size(dir / "NAVORA.PRN");
        std::printf("%-22s %-9s %8.4f s %9lu bytes\n", what, orientation ? "landscape" : "portrait", best,
                    static_cast<unsigned long>(bytes));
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

    if (!navora::open_graphics()) return 1;
    std::FILE* in = std::fopen(slide.c_str(), "rb");
    if (!in) return 1;
    navora::render_slide(in, "", "DENSE", 1);
    std::fclose(in);
    long lit = 0;
    for (int y = 0; y <= navora::get_max_y(); ++y) {
        for (int x = 0; x <= navora::get_max_x(); ++x) lit += navora::get_pixel(x, y) != 0;
    }
    std::printf("VGA screen %d x %d, %ld of its pixels lit\n", navora::get_max_x() + 1, navora::get_max_y() + 1, lit);

    print_and_report("built-in (Epson FX-85)", navora::builtin_printer_definition(), dir);
    navora::PrinterDefinition postscript{};
    if (shipped_record("PostScript 300 dpi", postscript)) {
        print_and_report("PostScript 300 dpi", postscript, dir);
    } else {
        std::printf("PostScript 300 dpi: no NAVORA.PDL beside the program\n");
    }
    navora::close_graph();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    return 0;
}
