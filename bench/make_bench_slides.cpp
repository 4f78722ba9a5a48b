// Writes COUNT generated slides of about BYTES bytes each into DIRECTORY, named
// S0000.SLD, S0001.SLD, ...: the material of the library benchmark.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "slide_builder.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_bench_slides DIRECTORY COUNT BYTES\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    long count = std::atol(argv[2]);
    long bytes = std::atol(argv[3]);
    std::filesystem::create_directories(dir);
    for (long i = 0; i < count; ++i) {
        // Sizes vary around BYTES so that no two slides line up alike.
        long records = bytes / 8 + (i * 37) % (bytes / 40 + 1);
        char name[32];
        std::snprintf(name, sizeof name, "S%04ld.SLD", i);
        navora::tools::mixed_slide(records, static_cast<unsigned>(i + 1)).write((dir / name).string());
    }
    return 0;
}
