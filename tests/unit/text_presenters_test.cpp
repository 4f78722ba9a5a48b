// How the text screen leaves the core: the terminal's escape sequences (only
// what changed) and the window's pixels.
#include <gtest/gtest.h>

#include <vector>

#include "textkit/text_menus.h"
#include "screen/text_raster.h"
#include "screen/text_terminal.h"
#include "unit/text_kit_fixture.h"

namespace navora {
namespace {

using test::TextKitTest;

TEST(TerminalText, ColoursAsSgr) {
    struct Case {
        std::uint8_t attribute;
        const char* sgr;
    };
    const Case cases[] = {
        {0x30, "\x1b[0;30;46m"},   // black on dark cyan (the selection bar)
        {0x1E, "\x1b[0;93;44m"},   // yellow on dark blue
        {0x4F, "\x1b[0;97;41m"},   // white on dark red
        {0x06, "\x1b[0;33;40m"},   // brown
        {0xF0, "\x1b[0;30;107m"},  // a bright background, not blinking
    };
    for (const Case& c : cases) EXPECT_EQ(sgr_of_attribute(c.attribute), c.sgr) << int(c.attribute);
}

TEST(TerminalText, FirstFrameWholeThenOnlyChanges) {
    TextScreen screen;
    for (auto& row : screen.characters) for (auto& c : row) c = ' ';
    for (auto& row : screen.attributes) for (auto& a : row) a = 0x03;
    screen.characters[1][8] = 0xC9;  // a double frame corner
    screen.characters[1][9] = 0xCD;
    TerminalText state;
    TextCursor hidden;
    std::string first = terminal_text_update(state, screen, hidden);
    EXPECT_EQ(first.rfind("\x1b[0m\x1b[2J", 0), 0U);
    EXPECT_NE(first.find("\xE2\x95\x94\xE2\x95\x90"), std::string::npos);  // U+2554 U+2550
    EXPECT_NE(first.find("\x1b[?25l"), std::string::npos);
    EXPECT_EQ(terminal_text_update(state, screen, hidden), "");

    screen.characters[24][79] = 'x';  // the colours are still the terminal's
    EXPECT_EQ(terminal_text_update(state, screen, hidden), "\x1b[25;80Hx");
    TextCursor shown{3, 4, true};
    EXPECT_EQ(terminal_text_update(state, screen, shown), "\x1b[4;5H\x1b[?25h");
}

// One bar move in a pull-down reaches the terminal as its two items only.
TEST_F(TextKitTest, OneBarMoveWritesTwoItems) {
    MenuTree tree;
    int bar = add_menu(tree, Menu{.top = 1, .left = 8, .bottom = 3, .right = 72, .look = {.frame = FrameStyle::Double},
                                  .direction = MenuDirection::Horizontal, .bar_width = 10, .text_offset = 1});
    int file = add_menu(tree, Menu{.top = 4, .left = 9, .bottom = 11, .right = 32});
    add_item(tree, bar, {.row = 0, .column = 1, .text = "File", .letter = 'F', .id = 1, .flags = ITEM_PULLDOWN,
                         .pulldown = file});
    const char* items[] = {"Change Directory", "Open Slide", "Close Slide", "Open Library"};
    for (int i = 0; i < 4; ++i) {
        add_item(tree, file, {.row = i, .column = 1, .text = items[i], .letter = items[i][0], .id = 10 + i,
                              .flags = ITEM_STAY_OPEN});
    }
    use_keys("Enter Down Esc Esc");
    run_menu(kit, tree, bar);
    ASSERT_EQ(waits.size(), 4U);
    TerminalText state;
    TextCursor hidden;
    terminal_text_update(state, waits[1], hidden);
    std::string move = terminal_text_update(state, waits[2], hidden);
    // Each item: a cursor move, its colours (text, letter, text again) and
    // at most the 22 columns of the pull-down's inside.
    std::size_t one_item = std::string("\x1b[10;10H").size() + 3 * sgr_of_attribute(0x30).size() + 22;
    EXPECT_LE(move.size(), 2 * one_item) << move;
    EXPECT_NE(move.find("hange Directory"), std::string::npos);  // after its letter's colour
    EXPECT_NE(move.find("pen Slide"), std::string::npos);
    EXPECT_EQ(move.find("Close Slide"), std::string::npos);
}

TEST(TextRaster, CellsAreTheFontOnTheirColours) {
    TextScreen screen;
    screen.characters[2][3] = 'A';
    screen.attributes[2][3] = 0x1E;
    screen.characters[0][0] = 0xDB;  // a full block
    screen.attributes[0][0] = 0x04;
    screen.attributes[5][6] = 0x07;
    std::vector<std::uint8_t> pixels;
    rasterize_text(screen, TextCursor{5, 6, true}, pixels);
    ASSERT_EQ(pixels.size(), 640U * 400U);
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)]; };
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            bool dot = text_font_row('A', y) & (0x80 >> x);
            EXPECT_EQ(at(24 + x, 32 + y), dot ? 14 : 1) << x << "," << y;
        }
    }
    EXPECT_EQ(at(7, 15), 4);
    EXPECT_EQ(at(48, 5 * 16 + 13), 7);  // the cursor: an underline in the foreground
    EXPECT_EQ(at(48, 5 * 16 + 12), 0);
    EXPECT_EQ(at(639, 399), 0);
}

}  // namespace
}  // namespace navora
