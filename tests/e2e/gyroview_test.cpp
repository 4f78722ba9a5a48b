// Gyroview as a user drives it: the built program, headless, with key scripts
// that type keys and click the mouse, its screens read back from the snapshots
// and compared with what the show operation draws at the zoom modes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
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
    b.vector(0, height - 1, width - 1, 0);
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
    b.colour(3).fill({{200, 150}, {440, 150}, {440, 330}}).end().write((dir / "TINY.SLD").string());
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
        if (!c.zoom.empty()) {
            EXPECT_EQ(after, shown_at("GRID", c.zoom));
        }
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
        // "Left Button  Zoom Window" and "Right Button Pan" on rows 16 and 17
        // (their first three letters; the closing line starts with spaces).
        int mouse_words = help.count(3, 164, c.top + 14 + 9 * 16, 187, c.top + 14 + 9 * 17 + 7);
        EXPECT_EQ(mouse_words > 30, c.mouse_lines) << mouse_words;
        // The closing line, two steps after the last line.
        int closing_row = c.top + 14 + 9 * (c.mouse_lines ? 19 : 17);
        EXPECT_GT(help.count(3, 188, closing_row, 188 + 31 * 8, closing_row + 7), 100);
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

// ---- in a terminal -----------------------------------------------------------------

// The terminal's mouse reports (SGR: "ESC [ < button ; column ; row", "m" for a
// release) typed into a tmux pane: a zoom window spanned over the red left half
// of the slide leaves no yellow of its right half; leaving gives the terminal
// back with its mouse reporting off.
TEST(GyroviewTerminal, TheTerminalMouseSpansAZoomWindow) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    ScratchDir dir;
    SlideBuilder b;
    b.colour(1).fill({{0, 0}, {319, 0}, {319, 479}, {0, 479}});
    b.colour(2).fill({{320, 0}, {639, 0}, {639, 479}, {320, 479}}).end().write((dir / "HALF.SLD").string());
    write_text(dir / "run.sh", "cd '" + dir.path.string() + "'\n"
               "stty -a > before.txt\n"
               "NAVORA_DISPLAY=terminal '" NAVORA_EXE "' G HALF\n"
               "echo \"status $?\" > status.txt\n"
               "stty -a > after.txt\n"
               "sleep 60\n");
    std::string tmux = "tmux -L navora-gyro-" + std::to_string(::getpid()) + " -f /dev/null ";
    struct Server {
        std::string tmux;
        ~Server() { output_of(tmux + "kill-server 2>&1"); }
    } server{tmux};
    auto flag = [&](const std::string& name) {
        std::string value = output_of(tmux + "display-message -p -t test '#{" + name + "}' 2>&1");
        return value.substr(0, value.find('\n'));
    };
    auto yellow = [&] {  // palette 14 shows as bright yellow
        std::string pane = output_of(tmux + "capture-pane -e -p -t test 2>&1");
        return pane.find("[93m") != std::string::npos || pane.find("[103m") != std::string::npos;
    };
    auto type = [&](const std::string& bytes) {
        std::string hex;
        for (unsigned char c : bytes) {
            char two[4];
            std::snprintf(two, sizeof two, "%02x ", c);
            hex += two;
        }
        output_of(tmux + "send-keys -t test -H " + hex + " 2>&1");
    };

    output_of(tmux + "new-session -d -s test -x 100 -y 40 'sh " + (dir / "run.sh").string() + "' 2>&1");
    ASSERT_TRUE(wait_until([&] { return flag("mouse_any_flag") == "1" && flag("mouse_sgr_flag") == "1"; }, 10));
    ASSERT_TRUE(wait_until(yellow, 10)) << "the whole slide is not shown";
    type("\x1b[<0;2;2m");      // left button released on cell (2, 2)
    type("\x1b[<35;20;10M");   // moved to cell (20, 10)
    type("\x1b[<0;20;10m");    // released there
    EXPECT_TRUE(wait_until([&] { return !yellow(); }, 10)) << "no zoom window";

    // A terminal that reports pixels says so when asked; the same window in
    // its pixels (8 x 16 to a cell when it does not tell its size).
    type("\x1b[3~");  // Del: the whole slide again
    ASSERT_TRUE(wait_until(yellow, 10));
    type("\x1b[?1016;1$y");
    type("\x1b[<0;9;17m");
    type("\x1b[<35;161;161M");
    type("\x1b[<0;161;161m");
    EXPECT_TRUE(wait_until([&] { return !yellow(); }, 10)) << "no zoom window from pixel reports";

    type("\r");
    ASSERT_TRUE(wait_until([&] { return fs::exists(dir / "after.txt") && fs::file_size(dir / "after.txt") > 0; }, 10));
    std::ifstream status(dir / "status.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(status), {}), "status 0\n");
    EXPECT_EQ(read_file(dir / "after.txt"), read_file(dir / "before.txt"));
    EXPECT_EQ(flag("alternate_on"), "0");
    EXPECT_EQ(flag("mouse_any_flag"), "0");
    EXPECT_EQ(flag("mouse_sgr_flag"), "0");
}

}  // namespace
}  // namespace navora::test
