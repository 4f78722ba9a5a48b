// The display operations run as a user runs them: the built program, headless,
// with key scripts, its screens read back from the snapshots it writes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "slide_builder.h"
#include "support/png_image.h"
#include "support/test_support.h"

namespace navora::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using tools::library_of;
using tools::SlideBuilder;

// Slide colours 0 to 15 on the screen.
constexpr int SCREEN_COLOUR[16] = {0, 12, 14, 10, 11, 9, 13, 15, 8, 4, 6, 2, 3, 1, 5, 7};

// A slide of the VGA screen's own size, so that slide and screen pixels agree at
// scale 1.
SlideBuilder vga_slide() {
    // The highest coordinates are 639 and 479, so the slide spans 640 by 480 points, exactly the
    // VGA screen.
    SlideBuilder b;
    b.high_x = 639;
    b.high_y = 479;
    return b;
}

// The whole slide filled in one slide colour.
Bytes filled_slide(int colour) {
    SlideBuilder b = vga_slide();
    // The four corners of the whole slide make one solid fill. end() adds the end record, so the
    // program reads the slide through to its close.
    b.colour(colour).fill({{0, 0}, {639, 0}, {639, 479}, {0, 479}}).end();
    return b.bytes();
}

// Banner lines: those that start with the product name, other than the
// completion and break messages.
int banner_lines(const std::string& out) {
    int n = 0;
    std::size_t start = 0;
    while (start < out.size()) {
        // A last line without a newline runs to the end of the output. After it, start passes
        // out.size() and the loop stops.
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(start, end - start);
        // The name must be followed by a space. The two closing messages are left out only by
        // exact match, so other text on those lines would count as banner.
        if (line.starts_with("Navora ") && line != "Navora has completed." &&
            line != "Navora terminated on keyboard interrupt.") {
            ++n;
        }
        start = end + 1;
    }
    return n;
}

// Each test has its own scratch directory. It is the program's working directory and holds the
// shots folder the program writes its snapshots into.
class DisplayTest : public ::testing::Test {
   protected:
    ScratchDir dir;

    // env is taken by value so a caller's adapter or printer settings join the fixed ones.
    // NAVORA_SNAPSHOT and NAVORA_CLOCK overwrite any key of the same name the caller passed.
    RunResult navora(const std::vector<std::string>& args, const std::string& keys = "",
                     std::map<std::string, std::string> env = {}) {
        RunOptions options;
        options.cwd = dir.path;
        options.env = std::move(env);
        options.env["NAVORA_SNAPSHOT"] = (dir / "shots").string();
        // Timed waits pass at once; how long each waits is checked in-process
        // (display_ops_test).
        options.env["NAVORA_CLOCK"] = "virtual";
        // With no keys the variable is left unset. The tests below expect a key wait then to end
        // as Ctrl-Break.
        if (!keys.empty()) options.env["NAVORA_KEYS"] = keys;
        return run_navora(args, options);
    }

    IndexedImage shot(int number) {
        char name[16];
        // Snapshot numbers are padded to four digits, so 1 reads 0001.png.
        std::snprintf(name, sizeof name, "%04d.png", number);
        auto image = read_indexed_png(dir / "shots" / name);
        // A missing snapshot adds a non-fatal failure and returns an empty image. The test goes
        // on, and any comparison against that image then fails.
        if (!image) {
            ADD_FAILURE() << "no snapshot " << name;
            return {};
        }
        return *image;
    }

    int shot_count() {
        int n = 0;
        while (fs::exists(dir / "shots" / (std::string(n + 1 < 10 ? "000" : "00") + std::to_string(n + 1) + ".png"))) ++n;
        return n;
    }
};

// ---- the renderer ------------------------------------------------------------------

struct ZoomCase {
    // The zoom mode as written on the command line. An empty one means no zoom argument is given
    // at all.
    std::string zoom;
    double origin_x, origin_y;  // in pixels of the 640 x 480 screen
    // Screen pixels per slide point. 0.5 halves the slide into one quarter, and 2 or 4 enlarge it
    // so only part shows.
    double scale;
};

// The zoom table for a 640 x 480 screen (W = 640, H = 480).
const ZoomCase ZOOMS[] = {
    {"", 0, 0, 1},       {"-", 0, 0, 1},         {"1", 0, 0, 0.5},      {"2", -320, 0, 0.5},
    {"3", 0, -240, 0.5}, {"4", -320, -240, 0.5}, {"A", 0, 0, 2},        {"B", 640, 0, 2},
    {"C", 320, 240, 2},  {"D", 0, 480, 2},       {"E", 640, 480, 2},    {"F", 0, 0, 4},
    {"G", 640, 0, 4},    {"H", 320, 240, 4},     {"I", 0, 480, 4},      {"J", 640, 480, 4},
    {"K", 1280, 0, 4},   {"L", 1920, 0, 4},      {"M", 1600, 240, 4},   {"N", 1280, 480, 4},
    {"O", 1920, 480, 4}, {"P", 960, 720, 4},     {"Q", 0, 960, 4},      {"R", 640, 960, 4},
    {"S", 320, 1200, 4}, {"T", 0, 1440, 4},      {"U", 640, 1440, 4},   {"V", 1280, 960, 4},
    {"W", 1920, 960, 4}, {"X", 1600, 1200, 4},   {"Y", 1280, 1440, 4},  {"Z", 1920, 1440, 4},
    {"a", 0, 0, 2},      {"e", 640, 480, 2},
    {"5", 0, 0, 1},  // no view set yet: the whole slide
};

TEST_F(DisplayTest, EveryZoomModePlacesTheSlideWhereTheTableSays) {
    // A marker in every sixteenth of the slide, each in its own colour.
    struct Marker {
        int x, y, colour;
    };
    std::vector<Marker> markers;
    SlideBuilder b = vga_slide();
    int k = 0;
    for (int x : {40, 200, 360, 520}) {
        for (int y : {30, 150, 270, 390}) {
            // Sixteen markers share fifteen colours: k runs 0 to 15, so the sixteenth marker (k =
            // 15) wraps back to colour 1.
            int colour = 1 + k++ % 15;
            markers.push_back({x, y, colour});
            // Each marker is a vector one point long, drawn in its own colour record.
            b.colour(colour).vector(x, y, x + 1, y);
        }
    }
    b.end().write((dir / "MARKS.SLD").string());

    for (const ZoomCase& zoom : ZOOMS) {
        SCOPED_TRACE("zoom \"" + zoom.zoom + "\"");
        // Old snapshots are removed so that shot(1) is always this run's first screen.
        fs::remove_all(dir / "shots");
        std::vector<std::string> args{"S", "MARKS"};
        // The zoom mode goes in as the fourth argument, after a 0.
        if (!zoom.zoom.empty()) args.insert(args.end(), {"0", zoom.zoom});
        RunResult run = navora(args);
        ASSERT_EQ(run.status, 0) << run.err;
        IndexedImage screen = shot(1);
        ASSERT_EQ(screen.width, 640);
        int seen = 0;
        for (const Marker& m : markers) {
            int x = static_cast<int>(m.x * zoom.scale - zoom.origin_x);
            // Slide y grows upward and screen rows grow downward, hence 479 − y. Zoom "4" example:
            // marker (40, 30) gives x = 40 × 0.5 + 320 = 340 and y = 449 × 0.5 + 240 = 464.5,
            // truncated to 464.
            int y = static_cast<int>((479 - m.y) * zoom.scale - zoom.origin_y);
            // Markers that the zoom moves off the 640 × 480 screen are not checked.
            if (x < 0 || y < 0 || x > 639 || y > 479) continue;
            ++seen;
            // The slide colour is looked up in SCREEN_COLOUR, because the screen shows a different
            // index than the slide holds.
            EXPECT_EQ(screen.at(x, y), SCREEN_COLOUR[m.colour]) << "marker at slide " << m.x << "," << m.y;
        }
        // Every zoom must leave at least one marker on screen. Otherwise the loop would check
        // nothing for that mode.
        EXPECT_GT(seen, 0);
    }
}

TEST_F(DisplayTest, InvalidZoomIsReportedAfterTheScreenCloses) {
    vga_slide().vector(0, 0, 10, 10).end().write((dir / "A.SLD").string());
    // The 0 is the time argument and 9 the zoom mode, which is not in the table.
    RunResult run = navora({"S", "A", "0", "9"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "\nError: Invalid zoom mode.\n");
}

struct ColourCase {
    std::string adapter;
    std::string option;
    // With −1 no colour record is written, so the slide draws in the adapter's starting colour.
    int slide_colour;  // -1: before any colour record
    int screen_colour;
};

TEST_F(DisplayTest, ColourRecordsFollowTheColourTableAndTheScreensColours) {
    const ColourCase cases[] = {
        {"vga", "S", -1, 15}, {"vga", "S", 12, 3},   {"vga", "S", 200, 7},  {"vga", "S", 1, 12},
        {"vga", "S", 0, 0},   {"cga", "S", -1, 1},   {"cga", "S", 12, 13},  {"cga", "S", 0, 13},
        {"hercules", "S", 200, 13}, {"8514", "SL", 12, 3}, {"8514", "SL", 200, 200},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.adapter + " colour " + std::to_string(c.slide_colour));
        SlideBuilder b = vga_slide();
        if (c.slide_colour >= 0) b.colour(c.slide_colour);
        // One horizontal vector across the whole slide at y 240, the middle height.
        b.vector(0, 240, 639, 240).end().write((dir / "C.SLD").string());
        fs::remove_all(dir / "shots");
        RunResult run = navora({c.option, "C"}, "", {{"NAVORA_ADAPTER", c.adapter}});
        ASSERT_EQ(run.status, 0) << run.err;
        IndexedImage screen = shot(1);
        // Maps slide y 240 onto the adapter's rows, top row first. A 200-row CGA screen gives 199
        // − 240 × 199 / 479 ≈ 99.3, row 99; a 480-row screen gives row 239.
        int row = static_cast<int>((screen.height - 1) - 240.0 * (screen.height - 1) / 479);
        EXPECT_EQ(screen.at(screen.width / 2, row), c.screen_colour);
    }
}

TEST_F(DisplayTest, AdaptersGiveTheirModes) {
    // One diagonal from slide (0, 0) to (639, 479), which spans the whole slide.
    vga_slide().vector(0, 0, 639, 479).end().write((dir / "A.SLD").string());
    struct Case {
        std::string adapter, option;
        int width, height, palette;
    } cases[] = {
        {"vga", "S", 640, 480, 16},  {"ega", "S", 640, 350, 16},     {"cga", "S", 640, 200, 16},
        {"hercules", "S", 720, 348, 16}, {"8514", "S", 640, 480, 16}, {"8514", "SL", 640, 480, 256},
        {"8514", "SH", 1024, 768, 256},  {"8514", "SHL", 640, 480, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapter + " " + c.option);
        fs::remove_all(dir / "shots");
        RunResult run = navora({c.option, "A"}, "", {{"NAVORA_ADAPTER", c.adapter}});
        ASSERT_EQ(run.status, 0) << run.err;
        IndexedImage screen = shot(1);
        EXPECT_EQ(screen.width, c.width);
        EXPECT_EQ(screen.height, c.height);
        EXPECT_EQ(screen.palette_size, c.palette);
        // The diagonal reaches both corners.
        EXPECT_NE(screen.at(0, c.height - 1), 0);
        EXPECT_NE(screen.at(c.width - 1, 0), 0);
    }
    // Adapter and option pairs for which no mode exists: the run must fail before anything is
    // drawn.
    for (auto [adapter, option] : {std::pair{"vga", "SL"}, {"ega", "SH"}, {"none", "S"}}) {
        SCOPED_TRACE(std::string(adapter) + " " + option);
        RunResult run = navora({option, "A"}, "", {{"NAVORA_ADAPTER", adapter}});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "\nError: No supported video mode found.\n");
    }
}

TEST_F(DisplayTest, NamesSitAtTheTopLeftOfEachQuarter) {
    // Colour 3 shows on screen as 10 through SCREEN_COLOUR, which is the fill colour the checks
    // below expect beyond the name bar.
    for (int k = 1; k <= 4; ++k) write_file(dir / ("PLAN" + std::to_string(k) + ".SLD"), filled_slide(3));
    // The second name is given in lower case with a foreign extension and a different extension.
    // The bar-width check below treats it as five characters, like the other three names.
    RunResult run = navora({"QN", "0", "PLAN1", "plan2.xyz", "PLAN3", "PLAN4"});
    ASSERT_EQ(run.status, 0) << run.err;
    IndexedImage screen = shot(1);
    // The top-left corner of each name's text in the four 320 × 240 quarters.
    const std::pair<int, int> corners[] = {{10, 2}, {329, 2}, {10, 241}, {329, 241}};
    for (auto [x, y] : corners) {
        SCOPED_TRACE("name at " + std::to_string(x) + "," + std::to_string(y));
        // A black bar of the text's width + 2 by 11 rows holds the name in the
        // normal colour (3); the fill shows just beyond it.
        int bar_right = x + 5 * 8 + 2;
        // Every pixel of the bar is either text (3) or background (0), so no fill colour shows
        // inside it.
        EXPECT_EQ(screen.count(3, x, y, bar_right, y + 10) + screen.count(0, x, y, bar_right, y + 10),
                  (bar_right - x + 1) * 11);
        // More than 20 text pixels in the first 40 × 8 cell show that a name is written, not just
        // a blank bar.
        EXPECT_GT(screen.count(3, x, y, x + 39, y + 7), 20);
        EXPECT_EQ(screen.at(bar_right + 2, y + 5), 10);
        EXPECT_EQ(screen.at(x - 2, y + 12), 10);
    }
}

TEST_F(DisplayTest, EscStopsTheDrawingButTheNameIsStillWritten) {
    SlideBuilder b = vga_slide();
    // 2000 vectors make a drawing long enough for Esc to stop it part way.
    for (int i = 0; i < 2000; ++i) b.vector(0, i % 480, 639, (i * 7) % 480);
    b.end().write((dir / "LONG.SLD").string());
    RunResult run = navora({"SN", "LONG"}, "!Esc");
    EXPECT_EQ(run.status, 0);
    IndexedImage stopped = shot(1);
    // Rows 20 and below lie beneath the name. Nothing drawn there shows that the drawing stopped
    // before its first vector reached the screen.
    EXPECT_EQ(stopped.drawn(0, 20, 639, 479), 0);  // nothing below the name
    EXPECT_GT(stopped.count(3, 10, 2, 50, 10), 10);  // the name

    fs::remove_all(dir / "shots");
    // The same slide run without Esc draws far more, so the empty screen above came from the key,
    // not from the slide.
    navora({"SN", "LONG"});
    EXPECT_GT(shot(1).drawn(0, 20, 639, 479), 10000);
}

TEST_F(DisplayTest, F1DuringDrawingShowsTheHelpAndTheDrawingGoesOn) {
    SlideBuilder b = vga_slide();
    // A solid fill in the middle, with coloured vectors over it, gives the help box something to
    // cover.
    b.colour(2).fill({{100, 100}, {500, 100}, {500, 400}, {100, 400}});
    for (int i = 0; i < 50; ++i) b.colour(1 + i % 7).vector(0, i * 9, 639, 479 - i * 9);
    b.end().write((dir / "A.SLD").string());

    // A run without F1 gives the reference image that the screen after the help is compared with.
    navora({"S", "A"});
    IndexedImage plain = shot(1);

    fs::remove_all(dir / "shots");
    RunResult run = navora({"S", "A"}, "!F1 x");
    EXPECT_EQ(run.status, 0);
    IndexedImage help = shot(1);
    // The box: left 144, top 119 on a 640 x 480 screen; border in colour 1 from
    // (145, 123) to (493, 298); a black gap for the title, "Help" in colour 11.
    EXPECT_EQ(help.at(145, 200), 1);
    EXPECT_EQ(help.at(493, 200), 1);
    EXPECT_EQ(help.at(200, 298), 1);
    EXPECT_EQ(help.at(200, 123), 1);
    // No border pixels appear where the title sits: the border is broken there for it.
    EXPECT_EQ(help.count(1, 299, 123, 337, 125), 0);
    EXPECT_GT(help.count(11, 302, 119, 334, 126), 10);
    EXPECT_GT(help.count(3, 164, 129, 480, 290), 300);  // the lines of kind 2
    IndexedImage after = shot(2);
    // The second snapshot equals the run without help. The box is gone, and the drawing went on to
    // the same end.
    EXPECT_EQ(after.pixels, plain.pixels);
}

TEST_F(DisplayTest, DamagedSlidesAreRefused) {
    SlideBuilder flat = vga_slide();
    // A highest y of 0 gives the slide no height, which the program refuses as a damaged slide.
    flat.high_y = 0;
    flat.vector(0, 0, 10, 0).end().write((dir / "FLAT.SLD").string());
    RunResult run = navora({"S", "FLAT"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Error: Damaged slide file: FLAT."), std::string::npos) << run.err;

    // Data that ends before the end record: what is there is drawn.
    Bytes cut = vga_slide().vector(0, 0, 639, 0).vector(0, 479, 639, 479).bytes();
    write_file(dir / "CUT.SLD", cut);
    run = navora({"S", "CUT"});
    EXPECT_EQ(run.status, 0);
    // Slide y 479 is screen row 0, and 15 is the colour drawn before any colour record on VGA, so
    // all 640 pixels of that row show the top vector.
    EXPECT_EQ(shot(1).count(15, 0, 0, 639, 0), 640);
}

// ---- show, view and output ---------------------------------------------------------

TEST_F(DisplayTest, ShowWithATimeWaitsWithoutReadingAKey) {
    write_file(dir / "A.SLD", filled_slide(1));
    // The third argument, 1, is a time in seconds, so the run ends without any key script.
    RunResult run = navora({"S", "A", "1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(banner_lines(run.out), 2);  // at the start, and again at the end
    EXPECT_TRUE(run.out.ends_with("\n\nNavora has completed.\n")) << run.out;
    EXPECT_EQ(shot(1).at(320, 240), 12);

    // On the virtual clock a day passes at once.
    run = navora({"S", "A", "86400"});
    EXPECT_EQ(run.status, 0);
}

TEST_F(DisplayTest, ShowWithoutATimeEndsOnAKeyAndStarPrints) {
    write_file(dir / "A.SLD", filled_slide(1));
    // The key x answers the wait and the run ends normally.
    RunResult run = navora({"S", "A"}, "x");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.ends_with("\n\nNavora has completed.\n"));
    EXPECT_EQ(run.err, "");

    // No printer on LPT1 here: the print is tried and reported.
    run = navora({"S", "A"}, "*", {{"NAVORA_LPT1", (dir / "no" / "such" / "port").string()}});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "\nError: Can't open printer port.\n");

    // With no key left, waiting is Ctrl-Break.
    run = navora({"S", "A"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("\nNavora terminated on keyboard interrupt.\n"), std::string::npos);
}

TEST_F(DisplayTest, OutputDrawsAtTheZoomAndPrints) {
    write_file(dir / "A.SLD", filled_slide(1));
    // Zoom "1" is also a time of one second: no key is awaited.
    RunResult run = navora({"O", "A", "1"}, "", {{"NAVORA_LPT1", (dir / "no" / "such" / "port").string()}});
    EXPECT_EQ(run.err, "\nError: Can't open printer port.\n");
    IndexedImage screen = shot(1);
    // (100, 100) lies inside the shrunken slide and shows colour 12; (500, 400) lies outside it
    // and stays black.
    EXPECT_EQ(screen.at(100, 100), 12);
    EXPECT_EQ(screen.at(500, 400), 0);
}

TEST_F(DisplayTest, ViewFindsTheEntryByItsBaseName) {
    // A library with two entries; HOUSE is filled in slide colour 2, which shows as 14.
    write_file(dir / "LIB.SLB", library_of({{"ONE", filled_slide(1)}, {"HOUSE", filled_slide(2)}}));
    // The library's extension and the entry's directory and extension are dropped, so HOUSE is
    // found. Zoom A follows the 0 time.
    RunResult run = navora({"VN", "LIB.XYZ", "SUB/HOUSE.SLD", "0", "A"});
    EXPECT_EQ(run.status, 0) << run.err;
    IndexedImage screen = shot(1);
    EXPECT_EQ(screen.at(320, 240), 14);
    EXPECT_GT(screen.count(3, 10, 2, 50, 10), 10);  // the entry's name

    // Three failures: an entry the library lacks, a library that does not exist, and a view
    // without an entry name.
    run = navora({"V", "LIB", "NOPE"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "\nError: Entry to view isn't in library: NOPE.\n");
    run = navora({"V", "MISSING", "HOUSE"});
    EXPECT_EQ(run.err, "\nError: Can't open library file: MISSING.SLB.\n");
    run = navora({"V", "LIB"});
    EXPECT_EQ(run.err, "\nError: Incorrect number of arguments.\n");
}

// ---- flip --------------------------------------------------------------------------

class FlipTest : public DisplayTest {
   protected:
    void SetUp() override {
        // Three entries filled in slide colours 1, 2 and 3, which show as screen colours 12, 14
        // and 10.
        write_file(dir / "LIB.SLB",
                   library_of({{"ONE", filled_slide(1)}, {"TWO", filled_slide(2)}, {"THREE", filled_slide(3)}}));
    }
    // The slide each snapshot shows, by its fill colour: 1, 2 or 3.
    std::vector<int> shown() {
        std::vector<int> slides;
        for (int n = 1; n <= shot_count(); ++n) {
            int colour = shot(n).at(320, 400);
            // Reads each snapshot back to the entry it shows. Any other colour gives 0.
            slides.push_back(colour == 12 ? 1 : colour == 14 ? 2 : colour == 10 ? 3 : 0);
        }
        return slides;
    }
};

TEST_F(FlipTest, KeysMoveThroughTheLibraryWithinItsEnds) {
    struct Case {
        std::string keys;
        std::vector<int> slides;  // at every wait, then at the close
    } cases[] = {
        {"Down Up Up Up Return", {1, 1, 2, 3, 3, 3}},
        {"End Home PgUp PgDn Esc x Return", {1, 3, 1, 3, 1, 2, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        fs::remove_all(dir / "shots");
        RunResult run = navora({"F", "LIB"}, c.keys);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("\nReading library catalog..."), std::string::npos);
        EXPECT_EQ(shown(), c.slides);
    }
}

TEST_F(FlipTest, HelpKeepsTheSlideWithoutRedrawing) {
    RunResult run = navora({"FN", "LIB"}, "F1 x Return");
    EXPECT_EQ(run.status, 0) << run.err;
    // Four snapshots: the first entry, the help, the screen after the help, and the close.
    ASSERT_EQ(shot_count(), 4);
    IndexedImage help = shot(2);
    EXPECT_GT(help.count(3, 164, 129, 480, 290), 300);  // the lines of kind 3
    // The screen after the help equals the one before it, so the slide was kept, not redrawn.
    EXPECT_EQ(shot(3).pixels, shot(1).pixels);
    // The title carries the position: "ONE(1)".
    EXPECT_GT(shot(1).count(3, 10, 2, 10 + 6 * 8, 10), 20);
}

TEST_F(FlipTest, ATimeShowsEachEntryOnceAndEnds) {
    RunResult run = navora({"F", "LIB", "1"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.ends_with("\n\nNavora has completed.\n"));
    // With a time each entry shows once in library order; the fourth value is the closing screen.
    EXPECT_EQ(shown(), (std::vector<int>{1, 2, 3, 3}));
}

// ---- quad view ---------------------------------------------------------------------

TEST_F(DisplayTest, QuadViewDrawsOneSlidePerQuarter) {
    // Q1 to Q4 are filled in slide colours 1 to 4, which show as 12, 14, 10 and 11.
    for (int k = 1; k <= 4; ++k) write_file(dir / ("Q" + std::to_string(k) + ".SLD"), filled_slide(k));
    RunResult run = navora({"Q", "0", "Q1", "Q2", "Q3", "Q4"});
    EXPECT_EQ(run.status, 0) << run.err;
    IndexedImage four = shot(1);
    // Quarters fill in reading order: top-left, top-right, bottom-left, bottom-right.
    EXPECT_EQ(four.at(160, 120), 12);
    EXPECT_EQ(four.at(480, 120), 14);
    EXPECT_EQ(four.at(160, 360), 10);
    EXPECT_EQ(four.at(480, 360), 11);

    fs::remove_all(dir / "shots");
    run = navora({"Q", "0", "Q1"});
    IndexedImage one = shot(1);
    EXPECT_EQ(one.at(160, 120), 12);
    // With only one name the other three quarters stay empty.
    EXPECT_EQ(one.drawn(321, 0, 639, 479) + one.drawn(0, 241, 639, 479), 0);

    fs::remove_all(dir / "shots");
    // The third file does not exist. The first two quarters are already drawn when the error ends
    // the run.
    run = navora({"Q", "0", "Q1", "Q2", "GONE", "Q4"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Error: Can't open slide file: GONE.SLD."), std::string::npos) << run.err;
    ASSERT_EQ(shot_count(), 1);  // the screen closed before the error
    EXPECT_EQ(shot(1).at(480, 120), 14);

    run = navora({"Q", "0"});
    EXPECT_EQ(run.err, "\nError: Incorrect number of arguments.\n");
}

// ---- slideshows --------------------------------------------------------------------

TEST_F(DisplayTest, SlideshowLinesStartFromNoFlags) {
    // S1 to S3 fill in screen colours 12, 14 and 10.
    for (int k = 1; k <= 3; ++k) write_file(dir / ("S" + std::to_string(k) + ".SLD"), filled_slide(k));
    // Two timed lines, then one that waits for a key, which the empty key
    // script answers with Ctrl-Break.
    write_text(dir / "SHOW.SHW", "sn s1 1\r\nS\tS2 1 4\nS S3\n");
    RunResult run = navora({"P", "SHOW"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.ends_with("\nNavora terminated on keyboard interrupt.\n"));
    ASSERT_GE(shot_count(), 5);
    EXPECT_GT(shot(1).count(3, 10, 2, 26, 10), 5);   // "S1" written
    EXPECT_EQ(shot(1).at(320, 400), 12);
    EXPECT_EQ(shot(3).count(3, 0, 0, 639, 479), 0);  // no name on the next line
    // Zoom 4 shifts a half-size slide into the bottom-right quarter, so that quarter shows S2 and
    // the top-left quarter stays black.
    EXPECT_EQ(shot(3).at(480, 360), 14);             // zoom "4" from the line
    EXPECT_EQ(shot(3).at(160, 120), 0);
    EXPECT_EQ(shot(5).at(320, 400), 10);
}

TEST_F(DisplayTest, SlideshowErrorsEndTheShow) {
    write_file(dir / "S1.SLD", filled_slide(1));
    // The empty second line is read as a command with an empty option, which stops the show.
    write_text(dir / "BLANK.SHW", "S S1 1\n\nS S1 1\n");
    RunResult run = navora({"P", "BLANK"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("\nUsage: NAVORA option"), std::string::npos);
    EXPECT_EQ(run.err, "\nError: Invalid option: .\n");

    write_text(dir / "EMPTY.SHW", "");
    run = navora({"P", "EMPTY"});
    EXPECT_EQ(run.status, 1);
    // An empty show file fails, and the error names the file.
    EXPECT_NE(run.err.find("EMPTY.SHW"), std::string::npos) << run.err;

    // A line of exactly 119 characters keeps its line end: no empty line
    // follows it, so the show goes on to the next line.
    std::string full = "S S1 1";
    // Spaces pad the line to exactly 119 characters before its newline.
    full.resize(119, ' ');
    write_text(dir / "FULL.SHW", full + "\nS NOSUCH 1\n");
    run = navora({"P", "FULL"});
    EXPECT_EQ(run.err, "\nError: Can't open slide file: NOSUCH.SLD.\n");

    write_text(dir / "BAD.SHW", "S S1 1\nS NOSUCH 1\n");
    run = navora({"P", "BAD"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "\nError: Can't open slide file: NOSUCH.SLD.\n");

    // A show file that does not exist is reported with the .SHW extension added.
    run = navora({"P", "NOSHOW"});
    EXPECT_EQ(run.err, "\nError: Can't open slideshow file: NOSHOW.SHW.\n");
}

// ---- real slides -------------------------------------------------------------------

TEST_F(DisplayTest, RealSlidesDrawAndFitTheScreen) {
    NAVORA_NEED_SAMPLES();
    for (const fs::path& sample : sample_files(".sld")) {
        // Sample slides under 1000 bytes are skipped.
        if (fs::file_size(sample) < 1000) continue;
        SCOPED_TRACE(sample.filename().string());
        fs::copy_file(sample, dir / "REAL.SLD", fs::copy_options::overwrite_existing);
        fs::remove_all(dir / "shots");
        RunResult run = navora({"S", "REAL"});
        ASSERT_EQ(run.status, 0) << run.err;
        // More than 100 drawn pixels shows that each real slide reached the screen within 640 ×
        // 480.
        EXPECT_GT(shot(1).drawn(0, 0, 639, 479), 100);
    }
}

}  // namespace
}  // namespace navora::test
