// Gyroview as a user drives it: the built program, headless, with key scripts
// that type keys and click the mouse, its screens read back from the snapshots
// and compared with what the show operation draws at the zoom modes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "slide_builder.h"
#include "support/png_image.h"
#include "support/test_support.h"

namespace navora::test {
namespace {

using tools::SlideBuilder;

// Slide colours 0 to 15 on the screen.
constexpr int SCREEN_COLOUR[16] = {0, 12, 14, 10, 11, 9, 13, 15, 8, 4, 6, 2, 3, 1, 5, 7};

// A slide of the screen's own size, busy everywhere, so that any misplacement
// changes dots: a diagonal drawn before the first colour record (in whatever
// colour is current), then an 8 x 8 grid of fills in changing colours, crossed
// by lines.
void write_grid_slide(const fs::path& path, int width = 640, int height = 480) {
    SlideBuilder b;
    b.high_x = static_cast<std::int16_t>(width - 1);
    b.high_y = static_cast<std::int16_t>(height - 1);
    b.vector(0, 0, width - 1, height - 1);
    int cw = width / 8, ch = height / 8;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            int x = i * cw + 2, y = j * ch + 2;
            b.colour(1 + (i * 8 + j) % 15).fill({{x, y}, {x + cw - 5, y}, {x + cw - 5, y + ch - 5}, {x, y + ch - 5}});
        }
    }
    for (int k = 0; k < 12; ++k) b.colour(1 + k % 7).vector(k * 53, 0, width - 1 - k * 29, height - 1);
    b.end().write(path.string());
}

class GyroviewTest : public ::testing::Test {
   protected:
    ScratchDir dir;
    std::vector<IndexedImage> shots;  // of the last run, in order

    RunResult navora(const std::vector<std::string>& args, const std::string& keys,
                     std::map<std::string, std::string> env = {}) {
        fs::remove_all(dir / "shots");
        RunOptions options;
        options.cwd = dir.path;
        options.env = std::move(env);
        options.env["NAVORA_DISPLAY"] = "headless";
        options.env["NAVORA_SNAPSHOT"] = (dir / "shots").string();
        options.env["NAVORA_KEYS"] = keys;
        RunResult run = run_navora(args, options);
        shots.clear();
        for (int n = 1;; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "%04d.png", n);
            auto image = read_indexed_png(dir / "shots" / name);
            if (!image) break;
            shots.push_back(*image);
        }
        return run;
    }

    // What the screen shows when the run ends (the snapshot of the closing screen).
    std::vector<std::uint8_t> final_picture(const std::vector<std::string>& args, const std::string& keys,
                                            std::map<std::string, std::string> env = {}) {
        RunResult run = navora(args, keys, std::move(env));
        EXPECT_EQ(run.status, 0) << keys << "\n" << run.err;
        EXPECT_TRUE(run.out.ends_with("\n\nNavora has completed.\n")) << run.out;
        return shots.empty() ? std::vector<std::uint8_t>{} : shots.back().pixels;
    }

    // What the show operation draws at a zoom mode.
    std::vector<std::uint8_t> shown_at(const std::string& slide, const std::string& zoom,
                                       std::map<std::string, std::string> env = {}, const std::string& option = "S") {
        RunResult run = navora({option, slide, "0", zoom}, "x", std::move(env));
        EXPECT_EQ(run.status, 0) << run.err;
        return shots.empty() ? std::vector<std::uint8_t>{} : shots.front().pixels;
    }
};

// ---- the keys ----------------------------------------------------------------------

struct KeysCase {
    std::string keys;
    std::string zoom;  // the show operation's zoom mode that draws the same picture
};

const KeysCase KEY_CASES[] = {
    {"x", "-"},
    {"+ x", "C"},
    {"+ - x", "-"},
    {"- + x", "-"},
    {"+ + Ins x", "P"},
    {"+ End x", "A"},
    {"+ Home x", "D"},
    {"+ PgDn x", "B"},
    {"+ PgUp x", "E"},
    {"+ + End x", "F"},
    {"+ + PgUp x", "Z"},
    {"- End x", "1"},
    {"- PgDn x", "2"},
    {"- Home x", "3"},
    {"- PgUp x", "4"},
    {"End Home x", "-"},  // at scale 1 the corners are the whole slide
    {"Up Down x", "-"},
    {"Left Right x", "-"},
    {"+ + Left Up - Right PgUp Ins Del x", "-"},
    {"+ MouseL@100,100 Mouse@300,200 MouseL@300,200 MouseR@10,10 MouseR@90,40 Del x", "-"},
};

TEST_F(GyroviewTest, KeysGiveThePicturesOfTheZoomModes) {
    write_grid_slide(dir / "GRID.SLD");
    for (const KeysCase& c : KEY_CASES) {
        SCOPED_TRACE(c.keys);
        std::vector<std::uint8_t> expected = shown_at("GRID", c.zoom);
        EXPECT_EQ(final_picture({"G", "GRID"}, c.keys), expected);
    }
    // With the name written after every drawing.
    EXPECT_EQ(final_picture({"GN", "GRID"}, "+ Left Del x"), shown_at("GRID", "-", {}, "SN"));
}

TEST_F(GyroviewTest, RealSlidesComeBackToTheirZoomModes) {
    NAVORA_NEED_SAMPLES();
    int tried = 0;
    for (const fs::path& sample : sample_files(".sld")) {
        if (fs::file_size(sample) < 3000 || fs::file_size(sample) > 100000 || tried == 3) continue;
        ++tried;
        SCOPED_TRACE(sample.filename().string());
        fs::copy_file(sample, dir / "REAL.SLD", fs::copy_options::overwrite_existing);
        for (const KeysCase& c : {KeysCase{"+ + Ins x", "P"}, KeysCase{"+ Home x", "D"},
                                  KeysCase{"+ Up Left - Right Del x", "-"}}) {
            SCOPED_TRACE(c.keys);
            std::vector<std::uint8_t> expected = shown_at("REAL", c.zoom, {{"NAVORA_ADAPTER", "ega"}});
            EXPECT_EQ(final_picture({"G", "REAL"}, c.keys, {{"NAVORA_ADAPTER", "ega"}}), expected);
        }
    }
    EXPECT_GT(tried, 0);
}

TEST_F(GyroviewTest, TheArrowsMoveTheDrawingByHalfAScreen) {
    write_grid_slide(dir / "GRID.SLD");
    std::vector<std::uint8_t> whole = final_picture({"G", "GRID"}, "x");
    struct Case {
        std::string key;
        int dx, dy;  // where a dot of the first picture goes
    } cases[] = {{"Up", 0, -240}, {"Down", 0, 240}, {"Left", 320, 0}, {"Right", -320, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::vector<std::uint8_t> moved = final_picture({"G", "GRID"}, c.key + " x");
        int differ = 0, compared = 0;
        for (int y = 2; y < 478; ++y) {
            for (int x = 2; x < 638; ++x) {
                int tx = x + c.dx, ty = y + c.dy;
                if (tx < 2 || ty < 2 || tx > 637 || ty > 477) continue;
                ++compared;
                differ += moved[static_cast<std::size_t>(ty * 640 + tx)] != whole[static_cast<std::size_t>(y * 640 + x)];
            }
        }
        EXPECT_GT(compared, 100000);
        EXPECT_EQ(differ, 0);
    }
}

TEST_F(GyroviewTest, EscIsIgnoredAndOtherKeysLeave) {
    write_grid_slide(dir / "GRID.SLD");
    struct Case {
        std::string keys;
        std::size_t waits;  // snapshots: one per wait, one at the close
    } cases[] = {{"Return", 2}, {"a", 2}, {"F2", 2}, {"Tab", 2}, {"Esc Esc Return", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        RunResult run = navora({"G", "GRID"}, c.keys);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.out.ends_with("\n\nNavora has completed.\n"));
        ASSERT_EQ(shots.size(), c.waits);
        for (const IndexedImage& shot : shots) EXPECT_EQ(shot.pixels, shots.front().pixels);
    }
    // Without a key left the wait is Ctrl-Break.
    RunResult run = navora({"G", "GRID"}, "+");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.ends_with("\nNavora terminated on keyboard interrupt.\n")) << run.out;
}

TEST_F(GyroviewTest, KeysTypedDuringARedrawAreDropped) {
    // Three records: the drawing checks the keyboard before each and takes one
    // key every time; the other keys typed meanwhile are dropped afterwards.
    SlideBuilder b;
    b.colour(3).fill({{0, 0}, {100, 0}, {100, 100}}).end().write((dir / "TINY.SLD").string());
    std::vector<std::uint8_t> once = shown_at("TINY", "C");
    EXPECT_EQ(final_picture({"G", "TINY"}, "+ !+ !+ !+ !+ !+ !+ !+ x"), once);
}

TEST_F(GyroviewTest, ZoomingStopsBeforeTheOriginsOverflow) {
    write_grid_slide(dir / "GRID.SLD");
    std::vector<std::uint8_t> deepest = final_picture({"G", "GRID"}, "+ + + + + + x");
    // The seventh "+" would put the origin past 32767: refused with the bell.
    RunResult run = navora({"G", "GRID"}, "+ + + + + + + + x");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find('\a'), std::string::npos);
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(shots.back().pixels, deepest);
    EXPECT_EQ(shots.size(), 10u);  // the refused keys wait again without a redraw
    // The corner keys at that scale would overflow too; Del still comes back.
    EXPECT_EQ(final_picture({"G", "GRID"}, "+ + + + + + PgUp x"), deepest);
    EXPECT_EQ(final_picture({"G", "GRID"}, "+ + + + + + + PgUp Del x"), shown_at("GRID", "-"));
}

// ---- the mouse ---------------------------------------------------------------------

// Single dots of the slide: after a zoom window at (x0, y0)-(x1, y1) from the
// whole slide, each must sit where the view's mapping puts it.
TEST_F(GyroviewTest, AZoomWindowShowsTheSpannedPart) {
    struct Case {
        std::string adapter;
        int width, height;
        bool two_colours;  // every slide colour shows as screen colour 13
        int x0, y0, x1, y1;
    } cases[] = {
        {"vga", 640, 480, false, 100, 100, 300, 200},
        {"vga", 640, 480, false, 500, 400, 260, 330},  // spanned towards the top left
        {"ega", 640, 350, false, 37, 201, 411, 13},
        // The Hercules card's mode is taken for a text mode by the mouse
        // driver, which would then round positions to character cells.
        {"hercules", 720, 348, true, 101, 99, 301, 203},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapter + " window " + std::to_string(c.x0) + "," + std::to_string(c.y0) + " " +
                     std::to_string(c.x1) + "," + std::to_string(c.y1));
        int max_x = c.width - 1, max_y = c.height - 1;
        SlideBuilder b;
        b.high_x = static_cast<std::int16_t>(max_x);
        b.high_y = static_cast<std::int16_t>(max_y);
        struct Dot {
            int x, y, colour;
        };
        std::vector<Dot> dots;
        for (int x = 3; x < max_x; x += 23) {
            for (int y = 5; y < max_y; y += 19) {
                int colour = 1 + static_cast<int>(dots.size()) % 15;
                dots.push_back({x, y, colour});
                b.colour(colour).vector(x, y, x, y);
            }
        }
        b.end().write((dir / "DOTS.SLD").string());
        std::string keys = "MouseL@" + std::to_string(c.x0) + "," + std::to_string(c.y0) + " Mouse@" +
                           std::to_string((c.x0 + c.x1) / 2) + ",5 MouseL@" + std::to_string(c.x1) + "," +
                           std::to_string(c.y1) + " x";
        RunResult run = navora({"G", "DOTS"}, keys, {{"NAVORA_ADAPTER", c.adapter}});
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_FALSE(shots.empty());
        const IndexedImage& screen = shots.back();
        ASSERT_EQ(screen.width, c.width);

        double scale = std::min(static_cast<double>(max_y) / std::abs(c.y0 - c.y1),
                                static_cast<double>(max_x) / std::abs(c.x0 - c.x1));
        double origin_x = std::trunc(std::min(c.x0, c.x1) * scale);
        double origin_y = std::trunc(std::min(c.y0, c.y1) * scale);
        int seen = 0;
        for (const Dot& d : dots) {
            int x = static_cast<int>(std::trunc(d.x * scale * max_x / max_x - origin_x));
            int y = static_cast<int>(std::trunc((max_y - d.y * static_cast<double>(max_y) / max_y) * scale - origin_y));
            if (x < 0 || y < 0 || x > max_x || y > max_y) continue;
            ++seen;
            EXPECT_EQ(screen.at(x, y), c.two_colours ? 13 : SCREEN_COLOUR[d.colour]) << "dot " << d.x << "," << d.y;
        }
        EXPECT_GT(seen, 20);
    }
}

TEST_F(GyroviewTest, AnEmptyWindowRedrawsTheSameView) {
    write_grid_slide(dir / "GRID.SLD");
    struct Case {
        std::string keys;
        std::size_t before;  // the snapshot of the picture before the window
        std::string zoom;    // the show operation's zoom mode for that picture
    } cases[] = {
        {"MouseL@100,100 MouseL@100,300 x", 0, "-"},
        {"+ MouseL@50,70 Mouse@400,300 MouseL@400,70 x", 1, "C"},
        {"- MouseL@50,70 MouseL@50,70 x", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        RunResult run = navora({"G", "GRID"}, c.keys);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_GT(shots.size(), c.before + 2);
        std::vector<std::uint8_t> before = shots[c.before].pixels, after = shots.back().pixels;
        EXPECT_EQ(after, before);
        if (!c.zoom.empty()) EXPECT_EQ(after, shown_at("GRID", c.zoom));
    }
}

TEST_F(GyroviewTest, ABandShowsWhileTheMouseMovesAndAKeyEndsIt) {
    write_grid_slide(dir / "GRID.SLD");
    std::vector<std::uint8_t> first = shown_at("GRID", "-");
    // Snapshots: the first picture, the band at its anchor, the band to (300, 200),
    // then what the key led to.
    RunResult run = navora({"G", "GRID"}, "MouseL@100,100 Mouse@300,200 + x");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(shots.size(), 5u);
    const IndexedImage& band = shots[2];
    // The rectangle, in exclusive-or with the largest colour, on its four sides.
    for (auto [x, y] : {std::pair{200, 100}, {200, 200}, {100, 150}, {300, 150}}) {
        EXPECT_EQ(band.at(x, y), first[static_cast<std::size_t>(y * 640 + x)] ^ 15) << x << "," << y;
    }
    EXPECT_EQ(band.at(200, 150), first[200 + 150 * 640]);
    // The key was handled as a key, the window dropped, the band gone.
    EXPECT_EQ(shots.back().pixels, shown_at("GRID", "C"));

    // A key that leaves: the band is erased, nothing is drawn again.
    run = navora({"G", "GRID"}, "MouseL@100,100 Mouse@300,200 Return");
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_EQ(shots.back().pixels, first);
}

TEST_F(GyroviewTest, APanDragsTheDrawing) {
    write_grid_slide(dir / "GRID.SLD");
    std::vector<std::uint8_t> zoomed = shown_at("GRID", "C");
    // The right button at (300, 200), dragged to (350, 220): the drawing moves
    // 50 dots right and 20 down (the origin goes from (320, 240) to (270, 220)).
    RunResult run = navora({"G", "GRID"}, "+ MouseR@300,200 Mouse@350,220 MouseR@350,220 x");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(shots.size(), 6u);
    // While dragging: the cross at the anchor and the line to the mouse.
    const IndexedImage& drag = shots[3];
    auto was = [&](int x, int y) { return zoomed[static_cast<std::size_t>(y * 640 + x)]; };
    for (auto [x, y] : {std::pair{296, 200}, {305, 200}, {300, 196}, {300, 205}, {325, 210}, {350, 220}}) {
        EXPECT_EQ(drag.at(x, y), was(x, y) ^ 15) << x << "," << y;
    }
    const IndexedImage& after = shots.back();
    int differ = 0;
    for (int y = 2; y < 458; ++y) {
        for (int x = 2; x < 588; ++x) differ += after.at(x + 50, y + 20) != was(x, y);
    }
    EXPECT_EQ(differ, 0);
}

TEST_F(GyroviewTest, HelpListsTheMouseOnlyWithAMouse) {
    write_grid_slide(dir / "GRID.SLD");
    struct Case {
        std::string keys;
        int top, bottom;  // of the box; a mouse adds two lines
        bool mouse_lines;
    } cases[] = {{"F1 x Return", 119, 299, false}, {"Mouse@5,5 F1 x Return", 109, 308, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        RunResult run = navora({"G", "GRID"}, c.keys);
        ASSERT_EQ(run.status, 0) << run.err;
        const IndexedImage& help = shots[shots.size() - 3];
        // The border in the menu graphics colour (1) from (left + 1, top + 4) to (right - 1, bottom - 1).
        EXPECT_EQ(help.count(1, 145, c.bottom - 1, 493, c.bottom - 1), 349);
        EXPECT_EQ(help.count(1, 145, c.top + 4, 493, c.top + 4), 349 - 39);  // the gap under "Help"
        // "Left Button  Zoom Window" and "Right Button Pan": lines 16 and 17.
        int mouse_rows = help.count(3, 164, c.top + 14 + 9 * 16, 164 + 12 * 8, c.top + 14 + 9 * 17 + 7);
        if (c.mouse_lines) EXPECT_GT(mouse_rows, 50);
        // Without a mouse the closing line comes two steps after line 15.
        int closing = help.count(3, 164 + 24, c.top + 14 + 9 * 17, 164 + 24 + 30 * 8, c.top + 14 + 9 * 17 + 7);
        if (!c.mouse_lines) EXPECT_GT(closing, 100);
        // After a key the drawing under the box is back, without a redraw.
        EXPECT_EQ(shots[shots.size() - 2].pixels, shots.front().pixels);
    }
}

// ---- printing and errors -----------------------------------------------------------

TEST_F(GyroviewTest, StarPrintsTheScreenAndGoesOn) {
    write_grid_slide(dir / "GRID.SLD");
    fs::path port = dir / "lpt1.out";
    RunResult run = navora({"G", "GRID"}, "+ * Return", {{"NAVORA_LPT1", port.string()}});
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(fs::exists(port));
    EXPECT_GT(fs::file_size(port), 1000u);
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_EQ(shots[2].pixels, shots[1].pixels);  // no redraw after printing

    run = navora({"G", "GRID"}, "* Return", {{"NAVORA_LPT1", (dir / "no" / "such" / "port").string()}});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "\nError: Can't open printer port.\n");
}

TEST_F(GyroviewTest, ErrorsAreReportedBeforeTheScreenOpens) {
    write_grid_slide(dir / "GRID.SLD");
    struct Case {
        std::vector<std::string> args;
        std::string adapter;
        std::string err;
    } cases[] = {
        {{"G"}, "vga", "\nError: Incorrect number of arguments.\n"},
        {{"G", "GRID", "a", "b", "c", "d"}, "vga", "\nError: Incorrect number of arguments.\n"},
        {{"G", "sub/nope.xyz"}, "vga", "\nError: Can't open slide file: SUB/NOPE.SLD.\n"},
        {{"G", "GRID"}, "none", "\nError: No supported video mode found.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "no operand");
        RunResult run = navora(c.args, "x", {{"NAVORA_ADAPTER", c.adapter}});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(shots.empty());
    }
    // Operands after the slide are not used.
    EXPECT_EQ(final_picture({"g", "grid.sld", "5", "Q", "x"}, "x"), shown_at("GRID", "-"));
}

}  // namespace
}  // namespace navora::test
