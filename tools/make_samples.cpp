// Draws the sample slides bundled with Navora: a house (new header form), a
// star (old header form) and a floor plan (new form, most significant byte
// first), all made here from records; then stores the three in the library
// DEMO.SLB with the program's own create operation.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/interaction.h"
#include "library/library_ops.h"
#include "slide_builder.h"

using navora::tools::FillStyle;
using navora::tools::SlideBuilder;

namespace {

SlideBuilder house() {
    SlideBuilder s;
    s.high_x = 639;
    s.high_y = 479;
    s.colour(7).vector(40, 40, 600, 40);                                // ground
    s.colour(1).vector(120, 40, 120, 260).vector(120, 260, 520, 260);   // walls
    s.vector(520, 260, 520, 40);
    s.colour(2).fill({{100, 260}, {320, 420}, {540, 260}}, FillStyle::Current);  // roof
    s.colour(3).vector(280, 160, 280, 40).common_endpoint(60, 0).common_endpoint(0, -120);  // door
    s.colour(5).vector(160, 180, 240, 180).offset_vector(0, 60, 80, 60);         // window
    s.vector(160, 180, 160, 240).vector(240, 180, 240, 240);
    s.colour(4).fill({{400, 180}, {480, 180}, {480, 240}, {400, 240}});          // second window
    s.colour(6).vector(600, 440, 560, 400).vector(600, 400, 560, 440);          // a star in the sky
    return s.end(), s;
}

SlideBuilder star() {
    SlideBuilder s;
    s.level = 1;
    s.high_x = 799;
    s.high_y = 599;
    s.aspect_ratio = 1.3333333333333;
    const double pi = 3.14159265358979;
    int previous_x = 0, previous_y = 0;
    for (int i = 0; i <= 10; ++i) {
        double radius = (i % 2) ? 110 : 280;
        double angle = pi / 2 + i * pi / 5;
        int x = 400 + static_cast<int>(radius * std::cos(angle));
        int y = 300 + static_cast<int>(radius * std::sin(angle));
        if (i > 0) s.colour(1 + i % 7).vector(previous_x, previous_y, x, y);
        previous_x = x;
        previous_y = y;
    }
    s.colour(2).fill({{400, 300}, {440, 340}, {400, 380}, {360, 340}});
    return s.end(), s;
}

SlideBuilder plan() {
    SlideBuilder s;
    s.big_endian = true;
    s.high_x = 1023;
    s.high_y = 767;
    s.aspect_ratio = 1.3333333;
    s.colour(7);
    for (int x = 100; x <= 900; x += 200) s.vector(x, 100, x, 660);
    for (int y = 100; y <= 660; y += 140) s.vector(100, y, 900, y);
    s.colour(1).fill({{300, 240}, {500, 240}, {500, 380}, {300, 380}}, FillStyle::Current);
    s.colour(3).vector(700, 520, 880, 640).common_endpoint(-20, 10).common_endpoint(-30, -10);
    s.colour(4).offset_vector(10, -20, 60, -80);
    return s.end(), s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples DIRECTORY\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    house().write((dir / "HOUSE.SLD").string());
    star().write((dir / "STAR.SLD").string());
    plan().write((dir / "PLAN.SLD").string());

    // As "navora I DEMO HOUSE STAR PLAN" in that directory; an old DEMO.SLB
    // goes first so that nothing asks whether to overwrite it.
    std::filesystem::current_path(dir);
    std::filesystem::remove("DEMO.SLB");
    navora::ConsoleInteraction console;
    auto created = navora::create_library({"DEMO", {"HOUSE", "STAR", "PLAN"}}, console);
    if (!created) {
        console.report(created.error());
        return 1;
    }
    std::fputs("\n", stdout);
    return 0;
}
