// The colour menu's three windows and the save question, drawn by the
// text-window kit and read back from the screen at each wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "shell/settings_menu.h"
#include "shell/shell_windows.h"
#include "unit/text_kit_fixture.h"

namespace navora {
namespace {

struct SettingsWindowsTest : test::TextKitTest {
    ShellWindows windows{kit};
    ProgramSettings saved = program_settings;
    void SetUp() override {
        TextKitTest::SetUp();
        changes_made = false;
    }
    void TearDown() override {
        program_settings = saved;
        changes_made = false;
        TextKitTest::TearDown();
    }
    static std::string cells(const TextScreen& screen, int row, int column, int width) {
        return row_text(screen, row).substr(static_cast<std::size_t>(column), static_cast<std::size_t>(width));
    }
};

TEST_F(SettingsWindowsTest, ColourMenuShowsItsThreeWindows) {
    use_keys("Esc");
    adjust_colors(windows);
    ASSERT_EQ(waits.size(), 1u);
    const TextScreen& screen = waits[0];
    EXPECT_NE(row_text(screen, 3).find(" Current Colors "), std::string::npos);
    EXPECT_NE(row_text(screen, 3).find(" Color Menu "), std::string::npos);
    EXPECT_NE(row_text(screen, 3).find(" Color Choices "), std::string::npos);
    EXPECT_EQ(cells(screen, 21, 27 + 4, 15), " ESC to Params ");
    EXPECT_EQ(screen.attributes[21][27 + 5], program_settings.bold_color);
    // Color Choices: name at column 1, a sample of five lines at 16 in the colour itself.
    EXPECT_EQ(cells(screen, 4, 52 + 1, 5), "Black");
    EXPECT_EQ(cells(screen, 5 + 1, 52 + 16, 5), std::string(5, '\xC4'));
    EXPECT_EQ(screen.attributes[4][52 + 16], 0x00);  // black on black
    EXPECT_EQ(screen.attributes[4 + 2][52 + 16], 14);  // Yellow
    EXPECT_EQ(screen.attributes[4 + 15][52 + 16], 7);  // Light Gray
    // Current Colors: names right-aligned to window column 24, in their colour.
    EXPECT_EQ(cells(screen, 4, 1, 25), std::string(16, ' ') + "Dark Cyan");
    EXPECT_EQ(screen.attributes[4][1 + 24], 3);
    EXPECT_EQ(cells(screen, 4 + 1, 1 + 21, 4), "Cyan");
    EXPECT_EQ(cells(screen, 4 + 4, 1 + 20, 5), "Black");  // highlight foreground
    EXPECT_EQ(cells(screen, 4 + 5, 1 + 16, 9), "Dark Cyan");  // highlight background
    // The menu's bar is 22 columns wide: the whole inside.
    for (int column = 28; column <= 49; ++column) EXPECT_EQ(screen.attributes[4][column], 0x30) << column;
    EXPECT_EQ(kit.open_window_count(), 0);
    EXPECT_FALSE(changes_made);
}

TEST_F(SettingsWindowsTest, ChoosingAColourRedrawsAndOnlyTheErrorColourKeepsTheMenu) {
    // Error Text Color: Dark Red, one down is Dark Brown; the menu stays and
    // Escape leaves it. Then Highlight Background: the menu is built anew.
    use_keys("e Down Enter Esc");
    adjust_colors(windows);
    EXPECT_EQ(program_settings.error_color, 6);
    EXPECT_TRUE(changes_made);
    ASSERT_EQ(waits.size(), 4u);
    EXPECT_NE(row_text(waits[1], 3).find("\xDA"), std::string::npos);
    // The pick list over Current Colors opens on the current colour.
    std::size_t dark_red = row_text(waits[1], 4 + 9).find("Dark Red");
    ASSERT_LT(dark_red, 26u);
    EXPECT_EQ(waits[1].attributes[4 + 9][dark_red], 0x30);
    EXPECT_EQ(cells(waits[3], 4 + 3, 1 + 15, 10), "Dark Brown");
    EXPECT_EQ(waits[3].attributes[4 + 3][1 + 15], 6);

    waits.clear();
    changes_made = false;
    use_keys("h Esc Esc");  // Escape in the list keeps the colour and changes nothing
    adjust_colors(windows);
    EXPECT_EQ(program_settings.highlight_color, 0x30);
    EXPECT_FALSE(changes_made);
}

TEST_F(SettingsWindowsTest, TheSaveQuestionIsDarkCyanAndNoLeavesEverything) {
    program_settings.normal_color = 14;
    changes_made = true;
    use_keys("x n");
    save_defaults(windows, program_settings.options);
    ASSERT_EQ(waits.size(), 2u);
    const TextScreen& screen = waits[0];
    EXPECT_NE(row_text(screen, 8).find(" Changes Made "), std::string::npos);
    EXPECT_EQ(cells(screen, 9, 9 + 16, 31), "Save changes as defaults [Y/N]?");
    EXPECT_EQ(screen.attributes[9][9 + 16], 3);
    EXPECT_EQ(kit.beep_count(), 1);  // x is no answer
    EXPECT_EQ(cells(waits[1], 9, 9 + 16, 31), "Save changes as defaults [Y/N]?");
    EXPECT_TRUE(changes_made);
    EXPECT_EQ(kit.open_window_count(), 0);
}

}  // namespace
}  // namespace navora
