// Slides to HPGL through the built program: preamble and scaling, pens with and
// without Pen Order, End Point joining, fill outlines, and hp2xx plotting the
// results.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "e2e/converter_runs.h"
#include "slide_builder.h"
#include "support/test_support.h"

namespace navora::test {
namespace {

using tools::FillStyle;
using tools::SlideBuilder;

// Runs the built program on slides assembled with SlideBuilder and compares the whole HPGL text it
// writes: PREAMBLE, then "IN;", one scaling command, the body, and FINISH. plot_cases pairs record
// sequences with the body expected for each option, and each case is replayed in three slide
// forms. plot_body cuts a plot down to its body, and counter_value reads the count the program
// prints, so every check relies on both markers staying exactly as written here. A last test feeds
// generated and sample slides through hp2xx.
const std::string PREAMBLE = "\x1b.(;\x1b.I81;;17:\x1b.N;19:";
const std::string FINISH = "PU;PA0,0;SP;";

// Takes the text after the last "Commands written:" (17 characters) up to the next newline, so
// expected values keep the leading space, as in " 8"; output with no counter yields a marker that
// no number can match.
std::string counter_value(const std::string& out) {
    std::size_t at = out.rfind("Commands written:");
    if (at == std::string::npos) return "(no counter)";
    std::string rest = out.substr(at + 17);
    return rest.substr(0, rest.find('\n'));
}

// Each expected window keeps the proportion 1000 : 720 and is the smallest such window that holds
// high x by high y times the y factor. For example, 500 × 720 needs a height of 720 and so a width
// of 1000, and 1000 × 720 at factor 2.78 needs a height of 2000 and so a width of 2777, truncated.
TEST(HpglFileTest, EmptySlideAndTheScalingCommand) {
    struct Case {
        int high_x, high_y;
        double aspect;
        const char* scaling;
    };
    // The y factor is high x ÷ (high y × aspect): 1 where the aspect is the
    // screen's high x ÷ high y (square pixels).
    const Case cases[] = {
        {1000, 720, 1000.0 / 720, "SC0,1000,0,720;"},   // both directions limit alike
        {500, 720, 500.0 / 720, "SC0,1000,0,720;"},     // the height limits
        {1000, 360, 1000.0 / 360, "SC0,1000,0,720;"},   // the width limits
        {2000, 720, 2000.0 / 720, "SC0,2000,0,1440;"},
        {1000, 720, 1.0, "SC0,1388,0,1000;"},           // a square screen: pixels 1.39 times as high as wide
        {1000, 720, 0.5, "SC0,2777,0,2000;"},           // y factor 2.78
        {1000, 720, 0.0, "SC0,1000,0,720;"},            // no usable aspect: y factor 1
        {1000, 720, -2.0, "SC0,1000,0,720;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scaling);
        SlideBuilder s;
        // The builder keeps the screen extents as 16-bit values; every case here fits.
        s.high_x = static_cast<std::int16_t>(c.high_x);
        s.high_y = static_cast<std::int16_t>(c.high_y);
        s.aspect_ratio = c.aspect;
        Converted plot = convert("H", s.end(), ".PLT");
        ASSERT_EQ(plot.run.status, 0) << plot.run.err;
        EXPECT_EQ(plot.text(), PREAMBLE + "IN;" + c.scaling + FINISH);
        // The empty plot holds nine semicolons, and one less gives the count 8, the same rule the
        // next test applies to every body.
        EXPECT_EQ(counter_value(plot.run.out), " 8");
    }
}

// What the plot holds between the scaling command and the final pen-up.
std::string plot_body(const std::string& text) {
    // The body starts after the ';' that ends the SC command. When "SC0," is absent, the outer
    // find returns npos, the inner find returns npos as well, and the marker comes back. A wrong
    // tail is reported but the slice is still returned, so the body comparison fails too.
    std::size_t start = text.find(';', text.find("SC0,"));
    if (start == std::string::npos || text.size() < FINISH.size()) return "(no body)";
    std::string end = text.substr(text.size() - FINISH.size());
    EXPECT_EQ(end, FINISH);
    return text.substr(start + 1, text.size() - FINISH.size() - start - 1);
}

// what labels the trace, option is the command-line option ("H" plain, "HE" End Point, "HT" Pen
// Order, "HTE" both), records adds the slide's records, and body is the text expected between the
// scaling command and FINISH.
struct PlotCase {
    const char* what;
    const char* option;
    std::function<void(SlideBuilder&)> records;
    std::string body;
};

const std::vector<std::pair<int, int>> TRIANGLE = {{0, 0}, {10, 0}, {5, 8}};

std::vector<PlotCase> plot_cases() {
    // These expectations show the mapping of colours above 6 as (colour − 1) mod 6 + 1: 7 gives 1,
    // 12 gives 6 and 255 gives 3. Offset vectors are taken from the previous vector's start:
    // (10,10) plus (−2,3) and (4,−5) gives 8,13 to 14,5. The common endpoint then draws again from
    // 8,13, to 8,13 plus (1,1).
    return {
        {"a pen, then a vector", "H", [](SlideBuilder& s) { s.colour(2).vector(10, 20, 30, 40); },
         "SP2;PU;PU;PA10,20;PD;PA30,40;"},
        {"vectors before the first colour are not plotted", "H",
         [](SlideBuilder& s) { s.vector(1, 1, 2, 2).colour(1).vector(3, 3, 4, 4); }, "SP1;PU;PU;PA3,3;PD;PA4,4;"},
        {"offset and common-endpoint vectors", "H",
         [](SlideBuilder& s) { s.colour(1).vector(10, 10, 20, 20).offset_vector(-2, 3, 4, -5).common_endpoint(1, 1); },
         "SP1;PU;PU;PA10,10;PD;PA20,20;PU;PA8,13;PD;PA14,5;PU;PA8,13;PD;PA9,14;"},
        {"pens: colours above 6 come round, colour 0 is pen 0", "H",
         [](SlideBuilder& s) { s.colour(7).colour(12).colour(255).colour(0); }, "SP1;PU;SP6;PU;SP3;PU;SP0;PU;"},
        {"a fill outline", "H", [](SlideBuilder& s) { s.colour(1).fill(TRIANGLE); },
         "SP1;PU;PU;PA0,0;PD;PA10,0;PD;PA5,8;PU;PA5,8;PD;PA0,0;"},
        {"a fill before any colour moves the pen only", "H", [](SlideBuilder& s) { s.fill(TRIANGLE, FillStyle::Current); },
         "PU;PA0,0;"},
        {"End Point joins connected vectors", "HE",
         [](SlideBuilder& s) { s.colour(1).vector(0, 0, 10, 0).vector(10, 0, 10, 10); }, "SP1;PU;PD;PA10,0;PA10,10;"},
        {"End Point draws from the nearer end", "HE",
         [](SlideBuilder& s) { s.colour(1).vector(0, 0, 10, 0).vector(30, 0, 10, 0); }, "SP1;PU;PD;PA10,0;PA30,0;"},
        {"End Point lifts the pen over a gap", "HE",
         [](SlideBuilder& s) { s.colour(1).vector(0, 0, 10, 0).vector(50, 50, 60, 50).vector(70, 70, 60, 50); },
         "SP1;PU;PD;PA10,0;PU;PA50,50;PD;PA60,50;PA70,70;"},
        {"End Point after a pen change starts a new run", "HE",
         [](SlideBuilder& s) { s.colour(1).vector(5, 0, 10, 0).colour(2).vector(10, 0, 20, 0); },
         "SP1;PU;PA5,0;PD;PA10,0;SP2;PU;PD;PA20,0;"},
        {"End Point outlines a fill in one run", "HE", [](SlideBuilder& s) { s.colour(1).fill(TRIANGLE); },
         "SP1;PU;PU;PA0,0;PD;PA10,0;PA5,8;PA0,0;"},
        {"Pen Order: colours 1, 2, 1, 3 in three passes", "HT",
         [](SlideBuilder& s) {
             // Pen 1 collects both of its vectors in its pass before pen 2 and pen 3 run, each
             // pass in order of first use.
             s.colour(1).vector(1, 1, 2, 2).colour(2).vector(3, 3, 4, 4);
             s.colour(1).vector(5, 5, 6, 6).colour(3).vector(7, 7, 8, 8);
         },
         "SP1;PU;PU;PA1,1;PD;PA2,2;PU;PA5,5;PD;PA6,6;SP2;PU;PU;PA3,3;PD;PA4,4;SP3;PU;PU;PA7,7;PD;PA8,8;"},
        {"Pen Order: colours 7 and 1 share pen 1 and its pass", "HT",
         [](SlideBuilder& s) { s.colour(7).vector(1, 1, 2, 2).colour(2).vector(3, 3, 4, 4).colour(1).vector(5, 5, 6, 6); },
         "SP1;PU;PU;PA1,1;PD;PA2,2;PU;PA5,5;PD;PA6,6;SP2;PU;PU;PA3,3;PD;PA4,4;"},
        {"Pen Order: a fill's first vertex moves the pen in every pass", "HT",
         [](SlideBuilder& s) { s.colour(1).vector(1, 1, 2, 2).colour(2).fill(TRIANGLE); },
         "SP1;PU;PU;PA1,1;PD;PA2,2;PU;PA0,0;SP2;PU;PU;PA0,0;PD;PA10,0;PD;PA5,8;PU;PA5,8;PD;PA0,0;"},
        {"both optimizations", "HTE",
         [](SlideBuilder& s) {
             // The pen starts at 0,0, so the first vector needs no move. Pen 1's second vector is
             // drawn from its nearer end 10,0 to 20,0, and pen 2 then has to move back to 0,0.
             s.colour(1).vector(0, 0, 10, 0).colour(2).vector(0, 0, 0, 10).colour(1).vector(20, 0, 10, 0);
         },
         "SP1;PU;PD;PA10,0;PA20,0;SP2;PU;PA0,0;PD;PA0,10;"},
    };
}

// The same records are written as a level-2 slide in both byte orders and as a level-1 slide, and
// every form must give the same body.
TEST(HpglFileTest, PensVectorsAndFillsInEveryForm) {
    const std::tuple<const char*, int, bool> forms[] = {{"new", 2, false}, {"new big-endian", 2, true}, {"old", 1, false}};
    for (const PlotCase& c : plot_cases()) {
        for (auto [form, level, big] : forms) {
            SCOPED_TRACE(std::string(c.what) + ", " + form + " form");
            SlideBuilder s;
            s.level = level;
            s.big_endian = big;
            s.high_x = 1000;
            s.high_y = 720;
            s.aspect_ratio = 1000.0 / 720;  // square pixels: y as it stands
            c.records(s);
            Converted plot = convert(c.option, s.end(), ".PLT");
            ASSERT_EQ(plot.run.status, 0) << plot.run.err;
            std::string text = plot.text();
            EXPECT_EQ(plot_body(text), c.body);
            // Every command ends in ';'; the preamble's handshake command holds one more.
            long commands = std::count(text.begin(), text.end(), ';') - 1;
            EXPECT_EQ(counter_value(plot.run.out), " " + std::to_string(commands));
        }
    }
}

// A screen of 1500 × 1000 pixels with the aspect 1: y factor 1.5.
SlideBuilder tall_pixels() {
    SlideBuilder s;
    s.high_x = 1500;
    s.high_y = 1000;
    s.aspect_ratio = 1.0;
    return s;
}

TEST(HpglFileTest, YIsScaledByTheYFactorAndTruncated) {
    SlideBuilder s = tall_pixels();
    // At factor 1.5 the y values become 4.5, 7.5, −4.5 and 1.5, and truncation toward zero plots
    // them as 4, 7, −4 and 1.
    s.colour(1).vector(10, 3, 20, 5).vector(0, -3, 1, 1).end();
    Converted plot = convert("H", s, ".PLT");
    EXPECT_EQ(plot_body(plot.text()), "SP1;PU;PU;PA10,4;PD;PA20,7;PU;PA0,-4;PD;PA1,1;");
}

// End Point picks the nearer end on the slide's own coordinates: (0, 8) is
// nearer the pen at (0, 0) than (10, 0) is, though it is plotted at (0, 12).
TEST(HpglFileTest, EndPointDistancesIgnoreTheYFactor) {
    SlideBuilder s = tall_pixels();
    s.colour(1).vector(10, 0, 0, 8).end();
    Converted plot = convert("HE", s, ".PLT");
    EXPECT_EQ(plot_body(plot.text()), "SP1;PU;PA0,12;PD;PA10,0;");
}

TEST(HpglClientTest, Hp2xxPlotsGeneratedAndRealSlides) {
    // The test is skipped when hp2xx is absent. Otherwise each generated or sample slide is
    // converted with all four option sets, and hp2xx must accept every plot and write the EPS
    // file.
    if (!have_hp2xx()) GTEST_SKIP() << "hp2xx is not installed";
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> slides;
    slides.push_back({"mixed", tools::mixed_slide(3000).bytes()});
    for (const auto& path : sample_files(".sld")) slides.push_back({path.filename().string(), read_file(path)});
    for (const auto& [name, bytes] : slides) {
        for (const char* option : {"H", "HT", "HE", "HTE"}) {
            SCOPED_TRACE(name + ", option " + option);
            ScratchDir dir;
            write_file(dir / "SLIDE.SLD", bytes);
            // The slide is named SLIDE.SLD in a fresh directory, and the plot is read back beside
            // it as SLIDE.PLT.
            RunResult run = run_navora({option, "slide"}, in_dir(dir.path));
            ASSERT_EQ(run.status, 0) << run.err;
            Shell plot = shell("hp2xx -q -m eps -f '" + (dir / "out.eps").string() + "' '" +
                               (dir / "SLIDE.PLT").string() + "'");
            EXPECT_EQ(plot.status, 0) << plot.out;
            EXPECT_TRUE(fs::exists(dir / "out.eps")) << plot.out;
        }
    }
}

}  // namespace
}  // namespace navora::test
