// Draws a slide of 1,000,000 vectors on the VGA screen and on the 1024 x 768
// screen of the 8514 and prints vectors per second; then sets the cost of the
// renderer's keyboard check before every record beside the drawing time (it must
// stay below a tenth of it).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "display/drawing.h"
#include "display/graphics_start.h"
#include "platform/keyboard.h"
#include "screen/graphics.h"
#include "slide_builder.h"

namespace {

namespace fs = std::filesystem;

constexpr long VECTORS = 1000000;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Vectors of the lengths a drawing has: most short, some across a good part
// of the screen.
navora::tools::SlideBuilder drawing() {
    navora::tools::SlideBuilder slide;
    slide.high_x = 4095;
    slide.high_y = 3071;
    slide.body.reserve(static_cast<std::size_t>(VECTORS) * 8 + 64);
    unsigned state = 7;
    auto next = [&](unsigned range) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 8) % range);
    };
    for (long i = 0; i < VECTORS; ++i) {
        int x = next(4096), y = next(3072);
        int reach = next(8) == 0 ? 1200 : 120;
        int x2 = std::clamp(x + next(2 * reach) - reach, 0, 4095);
        int y2 = std::clamp(y + next(2 * reach) - reach, 0, 3071);
        slide.vector(x, y, x2, y2);
    }
    slide.end();
    return slide;
}

double render_once(const fs::path& path, std::int16_t display) {
    navora::Options options;
    options.display_type = display;
    if (!navora::open_graphics(options)) std::exit(1);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) std::exit(1);
    std::setvbuf(in, nullptr, _IOFBF, 1 << 16);
    auto start = std::chrono::steady_clock::now();
    navora::DisplayState state;
    if (!navora::draw_slide(in, "", {"BENCH", "BENCH"}, options, state)) std::exit(1);
    double seconds = seconds_since(start);
    std::fclose(in);
    navora::close_graph();
    return seconds;
}

}  // namespace

int main() {
    ::setenv("NAVORA_DISPLAY", "headless", 1);
    ::setenv("NAVORA_ADAPTER", "8514", 1);
    ::unsetenv("NAVORA_KEYS");
    ::unsetenv("NAVORA_SNAPSHOT");
    fs::path path = fs::temp_directory_path() / ("navora-render-bench-" + std::to_string(::getpid()) + ".sld");
    drawing().write(path.string());

    double vga = 1e9, large = 1e9;
    for (int round = 0; round < 3; ++round) {
        vga = std::min(vga, render_once(path, 0));
        large = std::min(large, render_once(path, 2));
    }
    std::printf("VGA 640 x 480:        %.3f s, %.0f vectors per second\n", vga, VECTORS / vga);
    std::printf("8514 1024 x 768:      %.3f s, %.0f vectors per second\n", large, VECTORS / large);

    // The keyboard check alone, as often as the renderer makes it.
    if (!navora::open_graphics(navora::Options{})) return 1;
    long keys = 0;
    auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < VECTORS + 1; ++i) keys += navora::bios_peek_key();
    double check = seconds_since(start);
    navora::close_graph();
    std::printf("keyboard checks:      %.3f s for %ld, %.1f %% of the VGA drawing (limit 10 %%)%s\n", check,
                VECTORS + 1, 100.0 * check / vga, keys == 0 ? "" : " (keys were waiting)");
    fs::remove(path);
    return check <= vga / 10 ? 0 : 1;
}
