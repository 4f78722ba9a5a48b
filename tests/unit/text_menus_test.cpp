// Menus, pick lists and the file picker of the text-window kit, driven by key
// scripts and read back from the screen as each wait showed it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "textkit/text_menus.h"
#include "support/test_support.h"
#include "unit/text_kit_fixture.h"

namespace navora {
namespace {

using test::TextKitTest;
constexpr int KEY_F2 = KEY_F1 - 1;
constexpr int KEY_F3 = KEY_F1 - 2;

enum Ids { BAR_FILE = 1, BAR_LIBRARY, BAR_QUIT, CHANGE_DIR = 10, OPEN_SLIDE, CLOSE_SLIDE, SELECT_ENTRY, ADD_SLIDE = 20, EXTRACT };

struct MenuTest : TextKitTest {
    MenuTree tree;
    // What the actions saw.
    std::vector<std::string> events;
    int windows_during_action = 0;

    void SetUp() override {
        TextKitTest::SetUp();
        build_tree();
    }

    void record(const std::string& what) {
        events.push_back(what);
        windows_during_action = kit.open_window_count();
    }
    MenuAction recording(const char* what) {
        return [this, what] { record(what); };
    }

    // A small copy of the shell's tree: a bar of three cells and two pull-downs.
    void build_tree() {
        Menu bar{.top = 1, .left = 8, .bottom = 3, .right = 72, .look = {.frame = FrameStyle::Double},
                 .direction = MenuDirection::Horizontal, .bar_width = 10, .text_offset = 1};
        bar.on_open = [this] { kit.window_title(" Navora ", 0x0B); };
        int b = add_menu(tree, bar);
        int file = add_menu(tree, Menu{.top = 4, .left = 9, .bottom = 9, .right = 32});
        int library = add_menu(tree, Menu{.top = 4, .left = 19, .bottom = 7, .right = 37});
        add_item(tree, b, {.row = 0, .column = 1, .text = "File", .letter = 'F', .id = BAR_FILE,
                           .flags = ITEM_PULLDOWN, .help = 1, .pulldown = file});
        add_item(tree, b, {.row = 0, .column = 11, .text = "Library", .letter = 'L', .id = BAR_LIBRARY,
                           .flags = ITEM_PULLDOWN, .help = 2, .pulldown = library});
        add_item(tree, b, {.row = 0, .column = 21, .text = "Quit", .letter = 'Q', .id = BAR_QUIT,
                           .action = recording("quit"), .help = 1});
        add_item(tree, file, {.row = 0, .column = 1, .text = "Change Directory", .letter = 'C', .id = CHANGE_DIR,
                              .flags = ITEM_CLOSE_BEFORE, .action = recording("cd"), .help = 3,
                              .on_highlight = [this] { events.push_back("+cd"); },
                              .on_leave = [this] { events.push_back("-cd"); }});
        add_item(tree, file, {.row = 1, .column = 1, .text = "Open Slide", .letter = 'O', .id = OPEN_SLIDE,
                              .flags = ITEM_CLOSE_BEFORE, .action = recording("open"), .function_key = KEY_F3,
                              .help = 4});
        add_item(tree, file, {.row = 2, .column = 1, .text = "Close Slide", .letter = 's', .id = CLOSE_SLIDE,
                              .flags = ITEM_STAY_OPEN, .action = recording("close"), .help = 5});
        add_item(tree, file, {.row = 3, .column = 1, .text = "Select Library Entry", .letter = 'E',
                              .id = SELECT_ENTRY, .flags = ITEM_CLOSE_AFTER, .action = recording("select"),
                              .function_key = KEY_F2, .help = 8});
        add_item(tree, library, {.row = 0, .column = 1, .text = "Add Slide", .letter = 'A', .id = ADD_SLIDE,
                                 .flags = ITEM_CLOSE_AFTER, .action = recording("add"), .help = 10});
        add_item(tree, library, {.row = 1, .column = 1, .text = "Extract Entry", .letter = 'E', .id = EXTRACT,
                                 .flags = ITEM_CLOSE_AFTER, .action = recording("extract"), .help = 13});
    }
};

std::string cell_text(const TextScreen& s, int row, int column, int width) {
    return std::string(reinterpret_cast<const char*>(&s.characters[row][column]), static_cast<std::size_t>(width));
}

TEST_F(MenuTest, BarCellsLettersAndTheBar) {
    use_keys("Esc");
    EXPECT_EQ(run_menu(kit, tree, 0), MENU_ESCAPED);
    const TextScreen& s = last_wait_screen();
    // Each bar cell: a space, the text, spaces; the bar covers the whole cell.
    EXPECT_EQ(cell_text(s, 2, 9, 30), " File      Library   Quit     ");
    for (int c = 9; c < 19; ++c) EXPECT_EQ(s.attributes[2][c], 0x30) << c;
    EXPECT_EQ(s.attributes[2][20], 0x0B);  // the L of Library in the letter colour
    EXPECT_EQ(s.attributes[2][21], 0x03);
    EXPECT_EQ(cell_text(s, 1, 36, 8), " Navora ");
    EXPECT_EQ(kit.open_window_count(), 0);  // the run closed its windows
    EXPECT_EQ(key_script_tokens_left(), 0);
}

TEST_F(MenuTest, TheLetterDrawnIsTheFirstEqualCharacter) {
    use_keys("f Esc Esc");
    run_menu(kit, tree, 0);
    const TextScreen& in_pulldown = waits.at(1);
    // "Close Slide" with letter s: the s of "Close", not the S of "Slide".
    EXPECT_EQ(cell_text(in_pulldown, 7, 11, 11), "Close Slide");
    EXPECT_EQ(in_pulldown.attributes[7][14], 0x0B);
    EXPECT_EQ(in_pulldown.attributes[7][17], 0x03);
    EXPECT_EQ(in_pulldown.attributes[5][11], 0x30);  // the bar on the first item, its text only
    EXPECT_EQ(in_pulldown.attributes[5][10], 0x03);
}

TEST_F(MenuTest, WhatEachKindOfItemDoesAroundItsAction) {
    // Open Slide closes its pull-down first; Select Library Entry runs over
    // it; Close Slide leaves it open with the bar on it; Quit ends the run.
    use_keys("f o  f e  f s Esc  q");
    EXPECT_EQ(run_menu(kit, tree, 0), BAR_QUIT);
    EXPECT_EQ(events, (std::vector<std::string>{"+cd", "-cd", "open", "+cd", "-cd", "select", "+cd", "-cd", "close",
                                                "quit"}));
}

TEST_F(MenuTest, WindowsOpenDuringEachAction) {
    struct Case {
        const char* keys;
        const char* action;
        int windows;  // bar and, when it stays, the pull-down
    };
    const Case cases[] = {
        {"f o Esc", "open", 1},
        {"f e Esc", "select", 2},
        {"f s Esc Esc", "close", 2},
        {"q", "quit", 1},
    };
    for (const Case& c : cases) {
        events.clear();
        use_keys(c.keys);
        run_menu(kit, tree, 0);
        ASSERT_FALSE(events.empty()) << c.keys;
        EXPECT_NE(std::find(events.begin(), events.end(), c.action), events.end()) << c.keys;
        EXPECT_EQ(windows_during_action, c.windows) << c.keys;
        EXPECT_EQ(key_script_tokens_left(), 0) << c.keys;
        EXPECT_EQ(kit.open_window_count(), 0) << c.keys;
    }
}

TEST_F(MenuTest, ChangeDirectoryLeavesAfterItsAction) {
    // The item's on-leave routine runs after the action of an item that closes
    // its pull-down first (its input keeps the cursor).
    use_keys("f c Esc");
    run_menu(kit, tree, 0);
    ASSERT_GE(events.size(), 3U);
    EXPECT_EQ(events[0], "+cd");
    EXPECT_EQ(events[1], "cd");
    EXPECT_EQ(events[2], "-cd");
}

TEST_F(MenuTest, LetterRuleNextEnabledWithThatLetterWrapping) {
    MenuTree t;
    int m = add_menu(t, Menu{.top = 2, .left = 2, .bottom = 7, .right = 20});
    const char* names[] = {"Alpha", "Beta", "another", "Axe"};
    char letters[] = {'A', 'B', 'a', 'A'};
    for (int i = 0; i < 4; ++i) {
        add_item(t, m, {.row = i, .column = 1, .text = names[i], .letter = letters[i], .id = 100 + i,
                        .flags = ITEM_STAY_OPEN,
                        .action = [this] { events.push_back(std::to_string(kit.help_category())); },
                        .help = static_cast<std::uint16_t>(100 + i)});
    }
    set_item_enabled(kit, t, 103, false);
    // From Alpha: a gives "another" (either case), A again wraps past the
    // disabled Axe to Alpha; x matches nothing; b gives Beta.
    use_keys("a A x b Esc");
    EXPECT_EQ(run_menu(kit, t, m), MENU_ESCAPED);
    ASSERT_EQ(events.size(), 3U);
    EXPECT_EQ(events[0], "102");
    EXPECT_EQ(events[1], "100");
    EXPECT_EQ(events[2], "101");
}

TEST_F(MenuTest, ArrowsSkipDisabledItemsAndDisabledPullDownsStayShut) {
    set_item_enabled(kit, tree, BAR_LIBRARY, false);
    set_item_enabled(kit, tree, OPEN_SLIDE, false);
    // Library cannot be reached: Right from File goes to Quit; its letter is
    // ignored. In File, Down skips Open Slide.
    use_keys("l Right Left Enter Down Enter Esc Esc");
    EXPECT_EQ(run_menu(kit, tree, 0), MENU_ESCAPED);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "close");
    const TextScreen& s = last_wait_screen();
    EXPECT_EQ(s.attributes[2][20], 0x01);  // Library drawn disabled
}

TEST_F(MenuTest, EscapeInAPullDownOnlyClosesIt) {
    use_keys("f Esc Esc");
    std::vector<int> counts;
    kit.watch_waits([&](const TextScreen&) { counts.push_back(kit.open_window_count()); });
    EXPECT_EQ(run_menu(kit, tree, 0), MENU_ESCAPED);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 1}));
}

TEST_F(MenuTest, LeftAndRightMoveBetweenPullDowns) {
    std::vector<std::uint16_t> helps;
    kit.watch_waits([&](const TextScreen&) { helps.push_back(kit.help_category()); });
    use_keys("Enter Right Down Left Esc Esc");
    run_menu(kit, tree, 0);
    // File bar (1), File's first item (3), Library's first (10) and second
    // (13), File's first again (3), the bar on File (1).
    EXPECT_EQ(helps, (std::vector<std::uint16_t>{1, 3, 10, 13, 3, 1}));
}

TEST_F(MenuTest, FunctionKeysOfEnabledItemsWorkInEveryWait) {
    // F3 runs Open Slide from the Library pull-down and from a pick list that
    // an action opens; disabled, it does nothing.
    use_keys("l F3 Esc Esc");
    run_menu(kit, tree, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"open"}));

    events.clear();
    tree.menus[1].items[2].action = [this] {
        record("close");
        pick_from_list(kit, PickList{.top = 10, .left = 10, .bottom = 13, .right = 20}, {"No", "Yes"});
    };
    use_keys("f s F3 Esc Esc Esc");
    run_menu(kit, tree, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"+cd", "-cd", "close", "open"}));

    events.clear();
    set_item_enabled(kit, tree, OPEN_SLIDE, false);
    use_keys("F3 Esc");
    run_menu(kit, tree, 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(key_script_tokens_left(), 0);
}

TEST_F(MenuTest, EnablingWhileRunningRedrawsAtOnce) {
    tree.menus[1].items[2].action = [this] { set_item_enabled(kit, tree, SELECT_ENTRY, false); };
    use_keys("f s Esc Esc");
    run_menu(kit, tree, 0);
    const TextScreen& after = waits.at(2);
    EXPECT_EQ(after.attributes[8][11], 0x01);  // Select Library Entry disabled
    EXPECT_EQ(after.attributes[7][11], 0x30);  // the bar still on Close Slide
}

TEST_F(MenuTest, MouseClicksSelect) {
    // Clicks on cells: Library on the bar (row 2, column 20), then Extract
    // Entry in its pull-down (row 6, column 21). A right click is Escape.
    // Moving over the bar selects nothing.
    ASSERT_NO_FATAL_FAILURE(use_keys("Mouse@84,20 MouseL@164,20 MouseL@172,52 MouseR@0,0"));
    ASSERT_TRUE(kit.mouse_init());
    kit.mouse_enable(true);
    EXPECT_EQ(run_menu(kit, tree, 0), MENU_ESCAPED);
    EXPECT_EQ(events, (std::vector<std::string>{"extract"}));
}

TEST_F(MenuTest, ChoiceModeAndMenuClosingKeys) {
    // Choices in the active window: a letter only moves; Enter chooses.
    kit.open_window(2, 0, 24, 79, FrameStyle::Single, 0x01, 0x01);
    kit.window_write("See Printing and Colors for details");
    MenuTree choices;
    int m = add_menu(choices, Menu{.look = {.text_colour = 0x0B, .bold_colour = 0x0B}, .in_active_window = true,
                                   .letters_only_move = true});
    add_item(choices, m, {.row = 0, .column = 4, .text = "Printing", .letter = 'P', .id = 200});
    add_item(choices, m, {.row = 0, .column = 17, .text = "Colors", .letter = 'C', .id = 201});
    use_keys("c p c Enter");
    EXPECT_EQ(run_menu(kit, choices, m), 201);
    EXPECT_EQ(kit.open_window_count(), 1);  // the help window stays
    EXPECT_EQ(kit.screen().attributes[3][18], 0x0B);  // no bar left behind

    // A menu-closing key ends the menu as Escape and then arrives itself.
    kit.register_menu_closing_key(KEY_PGDN);
    use_keys("PgDn");
    EXPECT_EQ(run_menu(kit, choices, m), MENU_ESCAPED);
    kit.discard_global_key(KEY_PGDN);
    use_keys("x");
    EXPECT_EQ(kit.read_key(), KEY_PGDN);
    EXPECT_EQ(kit.read_key(), 'x');
}

// ---- pick lists ------------------------------------------------------------------------

std::vector<std::string> names(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "NAME%04d", i);
        out.push_back(name);
    }
    return out;
}

TEST_F(TextKitTest, PickListColumnsScrollingAndMarks) {
    // 13 rows x 63 columns inside: cells of 10 columns, six to a row; 100
    // names make 17 rows, more than the 11 shown.
    PickList look{.top = 4, .left = 8, .bottom = 16, .right = 72};
    use_keys("PgDn End Enter");
    EXPECT_EQ(pick_from_list(kit, look, names(100)), 99);
    ASSERT_EQ(waits.size(), 3U);
    std::string first_row;
    for (int i = 0; i < 6; ++i) first_row += " NAME000" + std::to_string(i) + " ";
    EXPECT_EQ(cell_text(waits[0], 5, 9, 63), first_row + "   ");
    EXPECT_EQ(waits[0].attributes[5][9], 0x30);
    EXPECT_EQ(waits[0].attributes[5][18], 0x30);
    EXPECT_EQ(waits[0].attributes[5][19], 0x03);
    EXPECT_EQ(waits[0].characters[15][72], 0x19);  // more below, in the bold colour
    EXPECT_EQ(waits[0].attributes[15][72], 0x0B);
    EXPECT_EQ(waits[0].characters[5][72], 0xB3);   // nothing above
    // A page down: 66 names on, the bar on NAME0066, marks both ways.
    EXPECT_EQ(waits[1].characters[5][72], 0x18);
    std::string all;
    for (int r = 5; r < 16; ++r) all += cell_text(waits[1], r, 9, 62);
    EXPECT_NE(all.find("NAME0066"), std::string::npos);
    EXPECT_EQ(cell_text(waits[2], 15, 9, 62).substr(30, 10), " NAME0099 ");
    EXPECT_EQ(waits[2].characters[15][72], 0xB3);
    EXPECT_EQ(kit.open_window_count(), 0);
}

TEST_F(TextKitTest, PickListChoicesCancelAndRefusal) {
    PickList look{.top = 10, .left = 51, .bottom = 13, .right = 55, .initial = 1};
    use_keys("Enter");
    EXPECT_EQ(pick_from_list(kit, look, {"No", "Yes"}), 1);
    use_keys("Up Enter");
    EXPECT_EQ(pick_from_list(kit, look, {"No", "Yes"}), 0);
    use_keys("Esc");
    EXPECT_EQ(pick_from_list(kit, look, {"No", "Yes"}), PICK_CANCELLED);
    // A letter moves to the next text starting with it.
    look.initial = 0;
    use_keys("d d Enter");
    EXPECT_EQ(pick_from_list(kit, PickList{.top = 4, .left = 33, .bottom = 10, .right = 46},
                             {"ALPHA", "DOOR", "BETA", "DESK"}),
              3);
    // Wider than the inside: nothing shown, cancelled, no key read.
    waits.clear();
    use_keys("Enter");
    EXPECT_EQ(pick_from_list(kit, PickList{.top = 4, .left = 33, .bottom = 10, .right = 46}, {"ABCDEFGHIJKLM"}),
              PICK_CANCELLED);
    EXPECT_EQ(key_script_tokens_left(), 1);
    EXPECT_EQ(waits_seen(), 0);
    use_keys("Enter");
    EXPECT_EQ(pick_from_list(kit, PickList{.top = 4, .left = 33, .bottom = 10, .right = 46}, {"ABCDEFGHIJKL"}), 0);
    EXPECT_EQ(pick_from_list(kit, look, {}), PICK_CANCELLED);
}

TEST_F(TextKitTest, PickListOpeningRoutineAndClicks) {
    PickList look{.top = 4, .left = 20, .bottom = 24, .right = 48};
    look.on_open = [this] {
        kit.window_title(" Available Printers ", 0x0B);
        kit.window_caption(" ESC Aborts ", 8, 0x0B);
    };
    // Two columns of 13: a click on row 5, column 35 is the second text.
    use_keys("MouseL@284,44");
    ASSERT_TRUE(kit.mouse_init());
    kit.mouse_enable(true);
    EXPECT_EQ(pick_from_list(kit, look, {"Epson FX", "HP LaserJet", "PostScript"}), 1);
    const TextScreen& s = last_wait_screen();
    EXPECT_EQ(cell_text(s, 4, 24, 20), " Available Printers ");
    EXPECT_EQ(cell_text(s, 24, 28, 12), " ESC Aborts ");
}

// ---- the file picker -------------------------------------------------------------------

TEST(DosWildcard, MatchesTheDosWay) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.SLD", "door.sld", true},   {"*.SLD", "DOOR.SLB", false}, {"*.sld", "My.Door.Sld", true},
        {"*.*", "README", true},       {"D??R.*", "door.sld", true}, {"D?R.*", "door.sld", false},
        {"*", "anything", true},       {"*.SLD", "sld", false},      {"A*B*C", "aXXbYYc", true},
    };
    for (const Case& c : cases) EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

struct FilePickerTest : TextKitTest {
    test::ScratchDir dir;
    PickList look{.top = 4, .left = 8, .bottom = 16, .right = 72};
    void SetUp() override {
        TextKitTest::SetUp();
        for (const char* f : {"b.sld", "A.SLD", "c.txt", "Zeta.Sld"}) test::write_text(dir / f, "x");
        std::filesystem::create_directories(dir / "sub");
        std::filesystem::create_directories(dir / "Empty");
        test::write_text(dir / "sub" / "in.sld", "x");
    }
};

TEST_F(FilePickerTest, ListsDirectoriesThenMatchesSortedAndDescends) {
    auto cwd = std::filesystem::current_path();
    std::string pattern = dir.path.string() + "/*.SLD";
    use_keys("Right Right Enter Right Enter");
    FilePick pick = pick_file(kit, look, pattern);
    EXPECT_EQ(pick.outcome, FilePickOutcome::Chosen);
    EXPECT_EQ(pick.path, dir.path.string() + "/sub/in.sld");
    ASSERT_GE(waits.size(), 4U);
    EXPECT_EQ(cell_text(waits[0], 5, 9, 60),
              " ../       Empty/    sub/      A.SLD     b.sld     Zeta.Sld ");
    EXPECT_EQ(cell_text(waits[3], 5, 9, 20), " ../     in.sld     ");
    EXPECT_EQ(std::filesystem::current_path(), cwd);
}

TEST_F(FilePickerTest, ClimbsAndCancels) {
    std::string pattern = dir.path.string() + "/SUB/*.sld";  // DOS names ignore case
    use_keys("Enter Right Right Right Enter");
    FilePick pick = pick_file(kit, look, pattern);
    EXPECT_EQ(pick.outcome, FilePickOutcome::Chosen);
    EXPECT_EQ(pick.path, dir.path.string() + "/A.SLD");
    use_keys("Esc");
    EXPECT_EQ(pick_file(kit, look, pattern).outcome, FilePickOutcome::Cancelled);
}

TEST_F(FilePickerTest, NothingToListAndUnreadable) {
    EXPECT_EQ(pick_file(kit, look, (dir / "Empty").string() + "/*.SLD").outcome, FilePickOutcome::NothingToList);
    EXPECT_EQ(pick_file(kit, look, (dir / "none").string() + "/*.SLD").outcome, FilePickOutcome::UnreadableDirectory);
    EXPECT_EQ(waits_seen(), 0);
}

}  // namespace
}  // namespace navora
