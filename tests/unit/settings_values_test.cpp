// The settings pick lists' choices and stored values, and the colour roles
// with the highlight arithmetic.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "shell/settings_menu.h"

namespace navora {
namespace {

// Each test gets its own fixture object, so `saved` is captured at construction, before the test
// body runs. `options` starts fresh for every test. TearDown writes the global `program_settings`
// back and clears `changes_made` through SetUp, so no test's colours or flags reach the next test.
struct SettingsReset : ::testing::Test {
    ProgramSettings saved = program_settings;
    Options options;
    // `changes_made` is a global flag raised by `store_settings_choice`. Clearing it first lets a
    // test see that its own store raised it.
    void SetUp() override { changes_made = false; }
    void TearDown() override {
        program_settings = saved;
        SetUp();
    }
};

using SettingsLists = SettingsReset;

// The six lists are indexed 0 to 5, in the order of `expected`. Each entry is the text at the
// index `settings_initial_choice` picks for untouched options. For example, list 2 opens on
// "LPT1:" and list 5 on "No".
TEST_F(SettingsLists, FreshFlagsOpenOnTheFirstChoices) {
    const char* expected[] = {"Portrait (Upright)", "None", "LPT1:", "Detect", "ASCII", "No"};
    // Casting 0..5 to `SettingsList` relies on the enumerators being numbered in this order.
    for (int list = 0; list < 6; ++list) {
        auto which = static_cast<SettingsList>(list);
        EXPECT_STREQ(settings_list_form(which).choices[settings_initial_choice(which, options)], expected[list]);
    }
}

// Each case stores one choice and then checks three things: the `Options` field it lands in, that
// `changes_made` was raised, and that reopening the list selects the same index. `LptPort` goes 2
// then 1, and `ShowNames` goes 1 then 0, so a stored value must also be overwritten downward, not
// only set.
TEST_F(SettingsLists, EachChoiceIsStoredInItsFlagAndReopensThere) {
    struct Case {
        SettingsList list;
        int choice;
        // A pointer to member lets one loop check a different `Options` field for each case.
        std::int16_t Options::*field;
        std::int16_t value;
    };
    const Case cases[] = {
        {SettingsList::PageOrientation, 1, &Options::page_orientation, 1},
        {SettingsList::LptPort, 2, &Options::lpt_port, 2},
        {SettingsList::LptPort, 1, &Options::lpt_port, 1},
        {SettingsList::DisplayType, 2, &Options::display_type, 2},
        {SettingsList::DxfFormat, 1, &Options::dxf_format, 1},
        {SettingsList::ShowNames, 1, &Options::show_names, 1},
        {SettingsList::ShowNames, 0, &Options::show_names, 0},
    };
    for (const Case& c : cases) {
        // Reset per case, so a case cannot pass on a flag raised by the one before it.
        changes_made = false;
        store_settings_choice(c.list, c.choice, options);
        EXPECT_EQ(options.*c.field, c.value);
        EXPECT_TRUE(changes_made);
        EXPECT_EQ(settings_initial_choice(c.list, options), c.choice);
    }
}

// One choice sets two flags. By the table, `pen_order` is k / 2 and `end_point` is k % 2; for
// example, k = 2 gives pen order 1 and end point 0. The walk starts at 3 and then goes to 0, so
// both flags must also be cleared.
TEST_F(SettingsLists, PlotOptimizationSetsBothFlags) {
    const int expected[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};  // pen order, end point
    for (int k : {3, 0, 1, 2, 3}) {
        store_settings_choice(SettingsList::PlotOptimization, k, options);
        EXPECT_EQ(options.pen_order, expected[k][0]) << k;
        EXPECT_EQ(options.end_point, expected[k][1]) << k;
        EXPECT_EQ(settings_initial_choice(SettingsList::PlotOptimization, options), k);
    }
}

// A stored port of 7 lies past the values 0 to 2 that the choices store. The list still opens on
// index 2, its last choice, rather than indexing past it.
TEST_F(SettingsLists, AnyPortBeyondTheSecondOpensOnFile) {
    options.lpt_port = 7;
    EXPECT_EQ(settings_initial_choice(SettingsList::LptPort, options), 2);
}

// Window corners are fixed screen coordinates. A choice fits when its length is at most right −
// left − 1. The orientation window runs from column 25 to 48, so "Portrait (Upright)" (18
// characters) fits within 22.
TEST_F(SettingsLists, ListsStandWhereTheSettingsMenuPutsThem) {
    const SettingsListForm& orientation = settings_list_form(SettingsList::PageOrientation);
    EXPECT_EQ(orientation.top, 5);
    EXPECT_EQ(orientation.left, 25);
    EXPECT_EQ(orientation.bottom, 8);
    EXPECT_EQ(orientation.right, 48);
    const SettingsListForm& names = settings_list_form(SettingsList::ShowNames);
    EXPECT_EQ(names.top, 10);
    EXPECT_EQ(names.left, 43);
    // Every choice fits inside its window.
    for (int list = 0; list < 6; ++list) {
        const SettingsListForm& form = settings_list_form(static_cast<SettingsList>(list));
        for (int i = 0; i < form.choice_count; ++i) {
            EXPECT_LE(static_cast<int>(std::string(form.choices[i]).size()), form.right - form.left - 1);
        }
    }
}

using ColorRoles = SettingsReset;

// `COLOR_VALUES` maps a menu index to a colour value, and `COLOR_INDEXES` maps that value back.
// Every index must round-trip, and `color_index` must agree with the table.
TEST_F(ColorRoles, TablesGoBothWays) {
    for (int i = 0; i < COLOR_COUNT; ++i) {
        EXPECT_EQ(COLOR_INDEXES[COLOR_VALUES[i]], i);
        EXPECT_EQ(color_index(COLOR_VALUES[i]), i);
    }
    EXPECT_STREQ(COLOR_NAMES[color_index(3)], "Dark Cyan");
    EXPECT_STREQ(COLOR_NAMES[color_index(11)], "Cyan");
    EXPECT_STREQ(COLOR_NAMES[color_index(0)], "Black");
}

// `highlight_color` packs background × 16 + foreground: 48 = 3 × 16 + 0 is Black on Dark Cyan.
// Setting the foreground to 15 gives 48 + 15 = 63. Setting the background to 1 then gives 1 × 16 +
// 15 = 31. Each set keeps the other half.
TEST_F(ColorRoles, HighlightHalvesChangeAlone) {
    ProgramSettings settings = program_settings;
    ASSERT_EQ(settings.highlight_color, 48);
    EXPECT_STREQ(COLOR_NAMES[color_index(color_role_value(settings, ColorRole::HighlightForeground))], "Black");
    EXPECT_STREQ(COLOR_NAMES[color_index(color_role_value(settings, ColorRole::HighlightBackground))], "Dark Cyan");
    set_color_role(settings, ColorRole::HighlightForeground, 15);  // White
    EXPECT_EQ(settings.highlight_color, 63);
    set_color_role(settings, ColorRole::HighlightBackground, 1);  // Dark Blue
    EXPECT_EQ(settings.highlight_color, 31);
    EXPECT_EQ(color_role_value(settings, ColorRole::HighlightForeground), 15);
    EXPECT_EQ(color_role_value(settings, ColorRole::HighlightBackground), 1);
}

TEST_F(ColorRoles, SingleRolesAreTheirFields) {
    ProgramSettings settings = program_settings;
    // Indexed by role number. Entries 4 and 5 are the two halves of the highlight value 48:
    // foreground 0 and background 3.
    const int defaults[COLOR_ROLE_COUNT] = {3, 11, 1, 4, 0, 3, 1};
    for (int role = 0; role < COLOR_ROLE_COUNT; ++role) {
        EXPECT_EQ(color_role_value(settings, static_cast<ColorRole>(role)), defaults[role]) << COLOR_ROLES[role].text;
    }
    set_color_role(settings, ColorRole::Normal, 14);
    set_color_role(settings, ColorRole::Bold, 12);
    set_color_role(settings, ColorRole::MenuGraphics, 2);
    set_color_role(settings, ColorRole::ErrorText, 5);
    set_color_role(settings, ColorRole::Unselectable, 8);
    EXPECT_EQ(settings.normal_color, 14);
    EXPECT_EQ(settings.bold_color, 12);
    EXPECT_EQ(settings.menu_graphics_color, 2);
    EXPECT_EQ(settings.error_color, 5);
    EXPECT_EQ(settings.unselectable_color, 8);
    // Setting the five single roles leaves the packed highlight field untouched.
    EXPECT_EQ(settings.highlight_color, 48);
}

// Each role's menu letter must occur somewhere in its text. The help categories are not in role
// order: the fourth role has 52, ahead of 50 and 51.
TEST_F(ColorRoles, MenuItemsCarryTheirLettersAndHelp) {
    const char letters[] = "NBGEFHU";
    const int help[] = {47, 48, 49, 52, 50, 51, 53};
    for (int role = 0; role < COLOR_ROLE_COUNT; ++role) {
        EXPECT_EQ(COLOR_ROLES[role].letter, letters[role]);
        EXPECT_EQ(COLOR_ROLES[role].help_category, help[role]);
        EXPECT_NE(std::string(COLOR_ROLES[role].text).find(letters[role]), std::string::npos);
    }
}

}  // namespace
}  // namespace navora
