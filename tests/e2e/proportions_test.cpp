// HPGL plots keep the proportions of what was on the screen: hp2xx, plotting
// what the program wrote from real CAD slides and from a slide of a screen with
// tall pixels, draws a circle as a circle. (ezdxf checks the DXF files in
// dxf_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/converter_runs.h"
#include "slide/slide_file.h"
#include "slide_builder.h"
#include "support/png_image.h"
#include "support/test_support.h"

namespace navora::test {
namespace {

using tools::SlideBuilder;

struct Slide {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

std::vector<Slide> slides_to_check() {
    std::vector<Slide> slides = {{"CGA circle", cga_circle()}};
    for (const auto& path : sample_files(".sld")) slides.push_back({path.filename().string(), read_file(path)});
    return slides;
}

// The box of the ink (anything not white) of hp2xx's picture.
Box ink_box(const IndexedImage& image) {
    Box box;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.palette[static_cast<std::size_t>(image.at(x, y))] != 0xFFFFFF) box.add(x, y);
        }
    }
    return box;
}

// hp2xx plots on a 10000 x 7200 plotting area, the area the scaling command
// is made for: the picture's ink has the drawing's proportions.
TEST(ProportionsTest, Hp2xxPlotsHaveTheProportionsOfTheScreen) {
    if (!have_hp2xx()) GTEST_SKIP() << "hp2xx is not installed";
    for (const Slide& slide : slides_to_check()) {
        Box expected = slide_box(slide.bytes, true, true);
        if (expected.empty() || expected.width() < 100 || expected.height() < 100) continue;  // too thin to measure
        SCOPED_TRACE(slide.name);
        ScratchDir dir;
        write_file(dir / "SLIDE.SLD", slide.bytes);
        RunResult run = run_navora({"H", "slide"}, in_dir(dir.path));
        ASSERT_EQ(run.status, 0) << run.err;
        Shell plot = shell("hp2xx -q -H 7200 -W 10000 -m png -d 150 -f '" + (dir / "plot.png").string() + "' '" +
                           (dir / "SLIDE.PLT").string() + "'");
        ASSERT_EQ(plot.status, 0) << plot.out;
        std::optional<IndexedImage> image = read_indexed_png(dir / "plot.png");
        ASSERT_TRUE(image);
        Box ink = ink_box(*image);
        ASSERT_FALSE(ink.empty());
        // The picture is about 1180 dots on its longer side; a line is a dot or two wide.
        double expected_width = ink.height() * expected.width() / expected.height();
        EXPECT_NEAR(ink.width(), expected_width, 4 + 0.003 * ink.width())
            << "ink " << ink << ", drawing " << expected;
        if (slide.name == "CGA circle" || slide.name == "c3d_DETL_CIRC.sld") {
            EXPECT_NEAR(ink.width() / ink.height(), 1.0, 0.01) << ink;
        }
    }
}

}  // namespace
}  // namespace navora::test
