// The drawing layer on its framebuffer, and the key-script language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "screen/graphics.h"
#include "platform/keyboard.h"
#include "screen/snapshot.h"
#include "support/png_image.h"
#include "support/test_support.h"

namespace navora {
namespace {

// Each test gets a freshly opened headless VGA screen from init_graph(DETECT, 0), with snapshots
// switched off, and TearDown closes it.
class GraphicsTest : public ::testing::Test {
   protected:
    void SetUp() override {
        ::setenv("NAVORA_DISPLAY", "headless", 1);
        ::unsetenv("NAVORA_SNAPSHOT");
        ::setenv("NAVORA_ADAPTER", "vga", 1);
        // ASSERT_EQ in SetUp stops the test body from running on a screen that failed to open.
        ASSERT_EQ(init_graph(DETECT, 0), GR_OK);
    }
    void TearDown() override { close_graph(); }

    // A cleared screen is all zeros, so this counts the dots drawn in any colour other than 0.
    static int drawn() {
        int n = 0;
        for (std::uint8_t p : graphics_screen.pixels) n += p != 0;
        return n;
    }
};

// On VGA, DETECT picks VGA_HI: 640 × 480 with 16 colours, and drawing starts in colour 15.
TEST_F(GraphicsTest, OpensInTheDefaultState) {
    EXPECT_EQ(get_max_x(), 639);
    EXPECT_EQ(get_max_y(), 479);
    EXPECT_EQ(get_max_color(), 15);
    EXPECT_EQ(get_color(), 15);
    EXPECT_EQ(get_graph_mode(), VGA_HI);
    EXPECT_EQ(drawn(), 0);
}

// Both endpoints are drawn and the line has one dot per step along its longer axis. For example,
// (0,0) to (9,3) has 10 dots, (5,40) to (0,0) has 41, and a single point has 1.
TEST_F(GraphicsTest, LinesIncludeBothEndsAndRunWithoutGaps) {
    struct Case {
        int x1, y1, x2, y2, dots;
    } cases[] = {
        {10, 10, 10, 10, 1}, {10, 10, 20, 10, 11}, {20, 30, 20, 10, 21},
        {0, 0, 9, 3, 10},    {5, 40, 0, 0, 41},    {600, 470, 639, 479, 40},
    };
    for (const Case& c : cases) {
        clear_device();
        set_color(9);
        line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(get_pixel(c.x1, c.y1), 9);
        EXPECT_EQ(get_pixel(c.x2, c.y2), 9);
        EXPECT_EQ(drawn(), c.dots) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
        // The same line drawn backwards covers the same dots.
        std::vector<std::uint8_t> forward = graphics_screen.pixels;
        clear_device();
        line(c.x2, c.y2, c.x1, c.y1);
        EXPECT_EQ(graphics_screen.pixels, forward);
    }
}

// The dots of a line, walked step by step over its whole length: what a
// clipped line must show of it.
std::vector<std::pair<int, int>> reference_dots(long long x1, long long y1, long long x2, long long y2,
                                                std::uint16_t pattern) {
    // The walk always runs forward along the longer axis, swapping the ends if needed. The error
    // starts at major / 2 and loses minor at each step, and a step along the shorter axis is taken
    // when it goes negative. The values are long long so lines nearly a billion dots long do not
    // overflow.
    long long dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
    bool x_major = dx >= dy;
    if (x_major ? x2 < x1 : y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    long long major = x_major ? dx : dy, minor = x_major ? dy : dx;
    long long err = major / 2, x = x1, y = y1;
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    std::vector<std::pair<int, int>> dots;
    for (long long i = 0; i <= major; ++i) {
        // Dot i uses pattern bit 15 − i % 16, highest bit first, so 0xCCCC lights two dots and
        // skips two. Dots off the 640 × 480 screen are skipped, but i still counts them, so the
        // pattern stays in step with the start of the line.
        if (((pattern >> (15 - i % 16)) & 1) && x >= 0 && x <= 639 && y >= 0 && y <= 479) {
            dots.emplace_back(static_cast<int>(x), static_cast<int>(y));
        }
        (x_major ? x : y) += x_major ? sx : sy;
        err -= minor;
        if (err < 0) {
            err += major;
            (x_major ? y : x) += x_major ? sy : sx;
        }
    }
    return dots;
}

TEST_F(GraphicsTest, LinesReachingFarOffTheScreenShowExactlyTheirVisibleDots) {
    struct Case {
        int x1, y1, x2, y2;
    } cases[] = {
        {-5000, -300, 9000, 900}, {700, -20, -100, 470},   {-1000, 2000, 1500, -1500},
        {320, -900000, 330, 900000}, {-3, 5, 2000, 6},     {639, 479, 100000, 200000},
    };
    for (std::uint16_t pattern : {std::uint16_t{0xFFFF}, std::uint16_t{0xCCCC}}) {
        for (const Case& c : cases) {
            clear_device();
            set_color(7);
            set_line_style(pattern == 0xFFFF ? SOLID_LINE : DOTTED_LINE, 0, NORM_WIDTH);
            line(c.x1, c.y1, c.x2, c.y2);
            auto expected = reference_dots(c.x1, c.y1, c.x2, c.y2, pattern);
            int found = 0;
            // The first count proves every expected dot is lit. Comparing drawn() with the same
            // size proves nothing else was drawn.
            for (auto [x, y] : expected) found += get_pixel(x, y) == 7;
            EXPECT_EQ(found, static_cast<int>(expected.size())) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
            EXPECT_EQ(drawn(), static_cast<int>(expected.size()));
        }
    }
    // Solid style is restored so the long line below lights every dot it crosses.
    set_line_style(SOLID_LINE, 0xFFFF, NORM_WIDTH);
    // A line a billion dots long costs only its visible part.
    clear_device();
    line(-1000000000, 10, 1000000000, 20);
    EXPECT_EQ(drawn(), 640);
}

TEST_F(GraphicsTest, XorLinesUndoThemselvesAndLineStylesSkipDots) {
    set_fill_style(SOLID_FILL, 5);
    bar(0, 0, 100, 100);
    std::vector<std::uint8_t> before = graphics_screen.pixels;
    set_write_mode(XOR_PUT);
    set_color(15);
    rectangle(10, 10, 200, 50);
    // The rectangle's top edge crosses the bar and gives 5 XOR 15 = 10. Its right edge at x 200
    // lies outside the bar and gives 0 XOR 15 = 15.
    EXPECT_EQ(get_pixel(50, 10), 5 ^ 15);
    EXPECT_EQ(get_pixel(200, 30), 15);
    // A second identical XOR rectangle undoes the first, so the framebuffer must equal the copy
    // taken before.
    rectangle(10, 10, 200, 50);
    EXPECT_EQ(graphics_screen.pixels, before);
    set_write_mode(COPY_PUT);

    clear_device();
    set_line_style(DOTTED_LINE, 0, NORM_WIDTH);
    line(0, 0, 15, 0);
    // The 16 dots from x 0 to 15 lose every other pair in the dotted style, leaving 8.
    EXPECT_EQ(drawn(), 8);
    set_line_style(SOLID_LINE, 0xFFFF, THICK_WIDTH);
    clear_device();
    line(10, 10, 20, 10);
    // The 11-dot line drawn thick covers three rows: 3 × 11 = 33.
    EXPECT_EQ(drawn(), 33);
}

TEST_F(GraphicsTest, FilledPolygonsCoverTheirInsideAndEdges) {
    set_color(4);
    set_fill_style(SOLID_FILL, 4);
    GraphPoint square[] = {{10, 10}, {19, 10}, {19, 19}, {10, 19}};
    // The corners 10 to 19 are inclusive on both axes, so the filled square is 10 × 10 = 100 dots,
    // edges included.
    fill_poly(4, square);
    EXPECT_EQ(drawn(), 100);

    clear_device();
    GraphPoint triangle[] = {{100, 100}, {200, 100}, {150, 150}, {100, 100}};
    fill_poly(4, triangle);
    EXPECT_EQ(get_pixel(150, 120), 4);
    EXPECT_EQ(get_pixel(150, 150), 4);
    // (110, 140) lies outside the slanted left edge, which at row 140 has moved in by 40 from x
    // 100.
    EXPECT_EQ(get_pixel(110, 140), 0);
    // Rows narrow by one dot on each side per row: about half the box.
    EXPECT_NEAR(drawn(), 101 * 51 / 2 + 51, 120);

    // The fill colour inside, the drawing colour on the edges.
    clear_device();
    set_color(1);
    set_fill_style(SOLID_FILL, 2);
    fill_poly(4, square);
    // The inside of the polygon takes the fill colour, while its edges take the drawing colour.
    EXPECT_EQ(get_pixel(15, 15), 2);
    EXPECT_EQ(get_pixel(10, 15), 1);
}

TEST_F(GraphicsTest, ViewportsMoveAndClipDrawing) {
    set_viewport(100, 100, 199, 149, true);
    set_color(3);
    // The line runs from x −50 to 500 in viewport terms, but clipping keeps only the 100 columns 0
    // to 99. Viewport (0, 10) is framebuffer column 100, row 110.
    line(-50, 10, 500, 10);
    EXPECT_EQ(get_pixel(0, 10), 3);  // viewport-relative
    EXPECT_EQ(graphics_screen.pixels[110 * 640 + 100], 3);
    EXPECT_EQ(drawn(), 100);
    // Clearing the viewport removes those dots, and nothing else on the screen was drawn.
    clear_viewport();
    EXPECT_EQ(drawn(), 0);
    set_viewport(0, 0, 639, 479, true);
}

TEST_F(GraphicsTest, ImagesAreSavedAndPutBack) {
    set_color(6);
    line(0, 0, 639, 479);
    SavedImage saved;
    // The rectangle's corners are inclusive. The diagonal line crosses it, so it holds dots to
    // lose.
    get_image(100, 50, 300, 150, saved);
    std::vector<std::uint8_t> before = graphics_screen.pixels;
    set_fill_style(SOLID_FILL, 0);
    bar(100, 50, 300, 150);
    EXPECT_NE(graphics_screen.pixels, before);
    put_image(100, 50, saved, COPY_PUT);
    EXPECT_EQ(graphics_screen.pixels, before);

    // The DOS library cannot keep 64 KB or more in one image.
    EXPECT_LT(image_size(0, 0, 350, 180), 0xFFFFu);
    EXPECT_EQ(image_size(0, 0, 639, 479), 0xFFFFu);
}

TEST_F(GraphicsTest, TextIsEightByEight) {
    // Each character is 8 dots wide, so the four letters of "Help" are 32 wide, and the height is
    // 8.
    EXPECT_EQ(text_width("Help"), 32);
    EXPECT_EQ(text_height("Help"), 8);
    set_color(11);
    out_text_xy(20, 30, "H");
    int dots = 0;
    for (int y = 30; y < 38; ++y) {
        for (int x = 20; x < 28; ++x) dots += get_pixel(x, y) == 11;
    }
    EXPECT_GT(dots, 10);
    // Dots are counted only inside the character's 8 × 8 cell. Comparing that count with drawn()
    // shows that nothing outside the cell was drawn, not even a background.
    EXPECT_EQ(drawn(), dots);  // nothing outside its cell, no background drawn
}

TEST_F(GraphicsTest, AdaptersAnswerOnlyTheirModes) {
    // The fixture's screen is closed first, because each case opens its own.
    close_graph();
    struct Case {
        const char* adapter;
        int driver, mode, result, width;
    } cases[] = {
        {"vga", IBM8514_DRIVER, IBM8514_HI, GR_NOT_DETECTED, 0},
        {"8514", IBM8514_DRIVER, IBM8514_HI, GR_OK, 1024},
        {"8514", DETECT, 0, GR_OK, 640},
        {"none", DETECT, 0, GR_NOT_DETECTED, 0},
        {"hercules", DETECT, 0, GR_OK, 720},
    };
    for (const Case& c : cases) {
        ::setenv("NAVORA_ADAPTER", c.adapter, 1);
        // graph_result must repeat what init_graph returned. The 8514 driver is refused on a VGA
        // adapter, while DETECT on an 8514 adapter still opens a 640-wide screen.
        EXPECT_EQ(init_graph(c.driver, c.mode), c.result) << c.adapter;
        EXPECT_EQ(graph_result(), c.result);
        if (c.result == GR_OK) {
            EXPECT_EQ(get_max_x() + 1, c.width);
        }
        close_graph();
    }
    ::setenv("NAVORA_ADAPTER", "vga", 1);
    // The VGA screen is opened again so TearDown's close_graph has a screen to close.
    init_graph(DETECT, 0);
}

TEST(KeyScript, NamesAndMouseTokensParse) {
    struct Case {
        const char* name;
        int code;
    } names[] = {{"Esc", 27}, {"enter", 13}, {"Tab", 9},    {"Backspace", 8}, {"Space", 32}, {"F1", -59},
                 {"F10", -68}, {"Up", -72},  {"PgDn", -81}, {"Del", -83},     {"*", 42},     {"a", 'a'},
                 {"F11", 0},  {"Escap", 0}};
    // Names match in any case ("enter"), and extended keys come back negative (F1 is −59). A
    // single character gives its own code, and anything unknown, including the prefix "Escap",
    // gives 0.
    for (const Case& c : names) EXPECT_EQ(key_code_of_name(c.name), c.code) << c.name;

    std::string error;
    // Runs of spaces and tabs separate tokens.
    EXPECT_TRUE(parse_key_script("!Esc  x\tMouse@10,20 MouseL@0,0 MouseR@639,479 Break ! !!", error)) << error;
    EXPECT_FALSE(parse_key_script("Esc Bogus", error));
    // The error text names the token that failed.
    EXPECT_NE(error.find("Bogus"), std::string::npos);
    // A mouse token needs both coordinates after the @.
    EXPECT_FALSE(parse_key_script("Mouse@10", error));
    EXPECT_TRUE(parse_key_script("", error));
}


// A snapshot of a screen that has not changed is the same file again (it is
// not compressed anew); any change of a dot or of the palette shows in the next.
TEST_F(GraphicsTest, SnapshotsFollowEveryChangeOfTheScreen) {
    test::ScratchDir dir;
    // png writes the current screen as a PNG in the scratch directory and reads it back as an
    // indexed image.
    auto png = [&](const std::string& name) {
        EXPECT_TRUE(write_screen_png((dir / name).string()));
        return test::read_indexed_png(dir / name);
    };
    auto bytes = [&](const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    set_color(4);
    line(0, 0, 639, 479);
    auto first = png("1.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 640);
    EXPECT_EQ(first->palette_size, 16);
    EXPECT_EQ(first->at(320, 240), 4);
    EXPECT_EQ(png("2.png")->pixels, first->pixels);
    // The second snapshot of an unchanged screen must match the first both in its pixels and byte
    // for byte as a file.
    EXPECT_EQ(bytes("2.png"), bytes("1.png"));

    // A dot drawn straight into the framebuffer, without a drawing call.
    graphics_screen.pixels[479 * 640 + 3] = 9;
    auto third = png("3.png");
    EXPECT_EQ(third->at(3, 479), 9);
    EXPECT_EQ(third->at(320, 240), 4);

    // The 8514's 256 colours: a new palette on the same dots is a new picture.
    close_graph();
    ::setenv("NAVORA_ADAPTER", "8514", 1);
    ASSERT_EQ(init_graph(IBM8514_DRIVER, IBM8514_LO), GR_OK);
    put_pixel(10, 10, 200);
    // Changing only a palette entry, with no dot changed, must give a new picture.
    graphics_screen.palette[200] = 0x123456;
    auto fourth = png("4.png");
    ASSERT_TRUE(fourth);
    EXPECT_EQ(fourth->palette_size, 256);
    EXPECT_EQ(fourth->palette[200], 0x123456u);
    graphics_screen.palette[200] = 0x654321;
    EXPECT_EQ(png("5.png")->palette[200], 0x654321u);
    EXPECT_EQ(png("6.png")->at(10, 10), 200);
    ::setenv("NAVORA_ADAPTER", "vga", 1);
}

}  // namespace
}  // namespace navora
