// The menu shell's frame through the real program, headless with key scripts:
// the start-up screen, the enabling of items after each File action, the
// settings window, Change Directory, the entry list, Escape and Quit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/shell_support.h"
#include "shell/shell_windows.h"
#include "slide_builder.h"

namespace navora::test {
namespace {

std::vector<std::uint8_t> slide_bytes(int size) {
    return tools::SlideBuilder{}.colour(2).vector(0, 0, size, size).end().bytes();
}

// A work directory with the slide DOOR.SLD and the library LIB.SLB holding A and B.
struct ShellDir {
    ScratchDir scratch;
    fs::path work = scratch / "work";
    ShellDir() {
        fs::create_directories(work);
        write_file(work / "DOOR.SLD", slide_bytes(10));
        write_file(work / "LIB.SLB", tools::library_of({{"A", slide_bytes(20)}, {"B", slide_bytes(30)}}));
    }
    ShellScreens run(const std::string& keys, const std::map<std::string, std::string>& env = {}) const {
        return run_shell_with_keys(work, keys, env);
    }
};

// Typed text as key-script tokens, one character each.
std::string typed(const std::string& text) {
    std::string keys;
    for (char c : text) {
        keys += ' ';
        keys += c;
    }
    return keys;
}

// The items of a pull-down with the screen column of their text.
struct PullDown {
    int top;
    int left;
    std::vector<std::string> items;
};
const PullDown FILE_MENU{4, 9, {"Change Directory", "Open Slide", "Close Slide", "Open Library", "Close Library",
                                "Select Library Entry"}};
const PullDown LIBRARY_MENU{4, 19, {"Add Slide", "Update Entry", "Delete Entry", "Extract Entry", "Remove Entry",
                                    "Explode Library", "Merge Libraries", "List Library", "Browse Library",
                                    "Create Library"}};
const PullDown DISPLAY_MENU{4, 29, {"Show Slide", "View Entry"}};
const PullDown OUTPUT_MENU{4, 39, {"Print Slide", "Print Entry", "Slide -> DXF", "Entry -> DXF", "Slide -> HPGL",
                                   "Entry -> HPGL", "Slide -> New Format", "Slide -> Old Format"}};

// Which items of an open pull-down are enabled, read from the colour of each
// item's last character (never its selection letter).
std::string enabled_items(const ShellScreens& screens, int index, const PullDown& menu) {
    std::string flags;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        int row = menu.top + 1 + static_cast<int>(i);
        int last = menu.left + 2 + static_cast<int>(menu.items[i].size()) - 1;
        EXPECT_NE(screens.row(index, row).find(menu.items[i]), std::string::npos) << menu.items[i];
        flags += screens.attribute(index, row, last) == UNSELECTABLE ? '0' : '1';
    }
    return flags;
}

// The first snapshot from `from` on in which the pull-down is open.
int find_open(const ShellScreens& screens, const PullDown& menu, int from) {
    for (int i = from; i < static_cast<int>(screens.count()); ++i) {
        if (screens.row(i, menu.top + 1).find("│ " + menu.items[0]) != std::string::npos) return i;
    }
    return -1;
}

// The first snapshot from `from` on whose row holds the text.
int find_on_row(const ShellScreens& screens, int row, const std::string& text, int from = 0) {
    for (int i = from; i < static_cast<int>(screens.count()); ++i) {
        if (screens.row(i, row).find(text) != std::string::npos) return i;
    }
    return -1;
}

// The last snapshot before the Quit confirmation of QUIT_KEYS.
int last_before_quit(const ShellScreens& screens) {
    int i = static_cast<int>(screens.count()) - 1;
    while (i > 0 && screens.screen(i).find("Really quit") != std::string::npos) --i;
    return i;
}

// The bar items enabled, from the colour of their last letter (File ... Quit).
std::string enabled_bar(const ShellScreens& screens, int index) {
    const char* items[] = {"File", "Library", "Display", "Output", "Settings", "Quit"};
    std::string flags;
    for (int i = 0; i < 6; ++i) {
        int last = 10 + 10 * i + static_cast<int>(std::string(items[i]).size()) - 1;
        flags += screens.attribute(index, 2, last) == UNSELECTABLE ? '0' : '1';
    }
    return flags;
}

TEST(ShellMenuTest, TheStartUpScreenShowsTheBarTheSettingsAndTheKeys) {
    ShellDir dir;
    ShellScreens screens = dir.run(QUIT_KEYS);
    ASSERT_TRUE(screens.quit_normally()) << screens.run.out << screens.run.err;
    ASSERT_GE(screens.count(), 2u);

    EXPECT_EQ(screens.row(0, 1).substr(0, 8), std::string(8, ' '));
    EXPECT_NE(screens.row(0, 1).find("═ Navora 1.0 ═"), std::string::npos);
    EXPECT_EQ(screens.row(0, 2), "        ║ File      Library   Display   Output    Settings  Quit        ║       ");
    EXPECT_NE(screens.row(0, 8).find("┌────────────────────── Current Settings ───────────────────────┐"),
              std::string::npos);
    EXPECT_NE(screens.row(0, 10).find("│ Default Dir:      "), std::string::npos);
    EXPECT_NE(screens.row(0, 10).find("work/"), std::string::npos) << screens.row(0, 10);
    EXPECT_NE(screens.row(0, 12).find("│ Selected Slide:   <None>  "), std::string::npos);
    EXPECT_NE(screens.row(0, 14).find("│ Selected Library: <None>  "), std::string::npos);
    EXPECT_NE(screens.row(0, 15).find("│ Selected Entry:   <None>  "), std::string::npos);
    const std::string keys = "F1 = Help, F3 = Open Slide, F4 = Open Library";
    EXPECT_EQ(screens.row(0, 24), std::string(17, ' ') + keys + std::string(18, ' '));

    // Only File, Settings and Quit can be opened; the bar stands on File.
    EXPECT_EQ(enabled_bar(screens, 0), "100011");
    for (int column = 9; column < 19; ++column) EXPECT_EQ(screens.attribute(0, 2, column), HIGHLIGHT) << column;
    EXPECT_EQ(screens.attribute(0, 2, 50), BOLD);    // the S of Settings
    EXPECT_EQ(screens.attribute(0, 2, 51), NORMAL);
    EXPECT_EQ(screens.attribute(0, 24, 17), NORMAL);
    EXPECT_EQ(screens.attribute(0, 0, 0), NORMAL);   // the screen is cleared in the normal colour
}

TEST(ShellMenuTest, EscapeOnTheBarAndADeclinedQuitKeepTheShellRunningOnFile) {
    ShellDir dir;
    // Escape on the bar; Quit answered by Escape; Quit answered "No"; then "Yes".
    ShellScreens screens = dir.run("Right Right Esc q Esc Right q Enter q Down Enter");
    ASSERT_TRUE(screens.quit_normally()) << screens.run.out << screens.run.err;
    int confirms = 0;
    for (int i = 0; i < static_cast<int>(screens.count()); ++i) {
        if (screens.screen(i).find("Really quit Navora?") != std::string::npos) ++confirms;
    }
    EXPECT_GE(confirms, 3);
    int confirm = screens.find("Really quit Navora?");
    ASSERT_GE(confirm, 0);
    EXPECT_NE(screens.row(confirm, 9).find("┌───────────────── Confirm ─────────────────┐"), std::string::npos);
    EXPECT_NE(screens.row(confirm, 11).find("│No │"), std::string::npos);
    // Right, Right: the bar on Quit; after the Escape (fourth screen) it is back on File.
    EXPECT_EQ(screens.attribute(2, 2, 59), HIGHLIGHT);
    EXPECT_EQ(screens.attribute(3, 2, 9), HIGHLIGHT);
    EXPECT_EQ(screens.attribute(3, 2, 59), NORMAL);
}

TEST(ShellMenuTest, UsedUpKeysEndTheShellAsCtrlBreakDoes) {
    ShellDir dir;
    ShellScreens screens = dir.run("f");
    EXPECT_EQ(screens.run.status, 0);
    EXPECT_NE(screens.run.out.find("Navora terminated on keyboard interrupt."), std::string::npos);
}

TEST(ShellMenuTest, OpeningAndClosingChangeWhatIsEnabled) {
    ShellDir dir;
    // Open the library (F4), look at the File and Library pull-downs; open the
    // slide (F3), look again; select entry B (F2); close the slide and the library.
    ShellScreens screens = dir.run(
        "F4 l Enter f Esc l Esc Esc "
        "F3 d Enter l Esc d Esc o Esc Esc "
        "F2 b Enter l Esc Esc "
        "f s f r f Esc " + QUIT_KEYS);
    ASSERT_TRUE(screens.quit_normally()) << screens.run.out << screens.run.err;

    int library = find_on_row(screens, 14, "work/LIB ");
    ASSERT_GE(library, 0) << "the library is shown without its extension";
    EXPECT_EQ(screens.row(library, 24).find("F1 = Help, F2 = Select Entry, F3 = Open Slide, F4 = Open Library"),
              std::size_t{8});
    EXPECT_EQ(enabled_bar(screens, library), "110011");
    EXPECT_EQ(enabled_items(screens, find_open(screens, FILE_MENU, library), FILE_MENU), "110111");
    EXPECT_EQ(enabled_items(screens, find_open(screens, LIBRARY_MENU, library), LIBRARY_MENU), "0000011110");

    int slide = find_on_row(screens, 12, "work/DOOR ", library);
    ASSERT_GE(slide, 0);
    EXPECT_EQ(enabled_bar(screens, slide), "111111");
    EXPECT_EQ(enabled_items(screens, find_open(screens, LIBRARY_MENU, slide), LIBRARY_MENU), "1100011111");
    EXPECT_EQ(enabled_items(screens, find_open(screens, DISPLAY_MENU, slide), DISPLAY_MENU), "10");
    EXPECT_EQ(enabled_items(screens, find_open(screens, OUTPUT_MENU, slide), OUTPUT_MENU), "10101011");

    int entry = find_on_row(screens, 15, "Selected Entry:   B ", slide);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(enabled_items(screens, find_open(screens, LIBRARY_MENU, entry), LIBRARY_MENU), "1111111111");

    // Close Slide, then Close Library: the entry goes with the library.
    int closed = find_open(screens, FILE_MENU, find_on_row(screens, 14, "Selected Library: <None>", entry));
    ASSERT_GE(closed, 0);
    EXPECT_NE(screens.row(closed, 12).find("Selected Slide:   <None>"), std::string::npos);
    EXPECT_NE(screens.row(closed, 15).find("Selected Entry:   <None>"), std::string::npos);
    EXPECT_EQ(enabled_items(screens, closed, FILE_MENU), "110100");
    EXPECT_EQ(enabled_bar(screens, closed), "100011");
}

TEST(ShellMenuTest, OpenLibraryClearsTheEntryAndCancellingKeepsIt) {
    ShellDir dir;
    ShellScreens screens = dir.run("F4 l Enter F2 a Enter F4 Esc F4 l Enter " + QUIT_KEYS);
    ASSERT_TRUE(screens.quit_normally());
    int chosen = screens.find("Selected Entry:   A ");
    ASSERT_GE(chosen, 0);
    // Cancelled picker: the entry stays; the same library picked again: it goes.
    int cancelled = screens.find("..", chosen);
    ASSERT_GE(cancelled, 0);
    EXPECT_NE(screens.screen(cancelled + 1).find("Selected Entry:   A "), std::string::npos);
    EXPECT_NE(screens.screen(last_before_quit(screens)).find("Selected Entry:   <None>"), std::string::npos);
}

TEST(ShellMenuTest, ChangeDirectoryTakesTheDirectoryOfTheInputInUpperCase) {
    ShellDir dir;
    struct Case {
        std::string keys;
        std::string shown;
    };
    const Case cases[] = {
        {"f c" + typed("d:\\work") + " Enter", "Default Dir:      D:\\WORK\\ "},
        {"f c" + typed("d:\\work\\") + " Enter", "Default Dir:      D:\\WORK\\ "},
        {"f c" + typed("/tmp/sub") + " Enter", "Default Dir:      /TMP/SUB/ "},
        {"f c" + typed("d:\\work") + " Esc", "work/ "},
        {"f c Enter", "work/ "},
    };
    for (const Case& c : cases) {
        ShellScreens screens = dir.run(c.keys + " " + QUIT_KEYS);
        ASSERT_TRUE(screens.quit_normally()) << c.keys;
        int input = screens.find("Enter new path: ");
        ASSERT_GE(input, 0) << c.keys;
        EXPECT_NE(screens.row(input, 12).find("┌───"), std::string::npos);
        int after = last_before_quit(screens);
        EXPECT_NE(screens.row(after, 10).find(c.shown), std::string::npos) << c.keys << "\n" << screens.row(after, 10);
    }
}

TEST(ShellMenuTest, EmptyDirectoriesAndMissingLibrariesAreSaidInErrorBoxes) {
    ShellDir dir;
    fs::create_directories(dir.work / "EMPTY");
    // Into an empty directory: nothing to list for either picker; then into a
    // directory that does not exist.
    ShellScreens screens =
        dir.run("f c" + typed(dir.work.string() + "/EMPTY") + " Enter F3 Enter F4 Enter f c" +
                typed("/no/such/dir") + " Enter F3 Enter " + QUIT_KEYS);
    ASSERT_TRUE(screens.quit_normally());
    int slides = screens.find("No Slides in Current Directory");
    int libraries = screens.find("No Libraries in Current Directory");
    int dos = screens.find(UNREADABLE_DIRECTORY_MESSAGE);
    EXPECT_GE(slides, 0);
    EXPECT_GT(libraries, slides);
    EXPECT_GT(dos, libraries);
    EXPECT_NE(screens.screen(slides).find("[ Error ]"), std::string::npos);
}

TEST(ShellMenuTest, EveryEntryOfALargeLibraryCanBeChosen) {
    ShellDir dir;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> slides;
    for (int i = 0; i < 300; ++i) slides.push_back({"S" + std::to_string(1000 + i), slide_bytes(5)});
    fs::remove(dir.work / "LIB.SLB");
    write_file(dir.work / "BIG.SLB", tools::library_of(slides));
    ShellScreens screens = dir.run("F4 b Enter F2 End Enter F2 PgDn Enter " + QUIT_KEYS);
    ASSERT_TRUE(screens.quit_normally());
    int list = screens.find("S1000");
    ASSERT_GE(list, 0);
    // The list window: rows 4 to 23, columns 33 to 46, the first names shown.
    EXPECT_NE(screens.row(list, 4).find("┌────────────┐"), std::string::npos);
    EXPECT_NE(screens.row(list, 23).find("└────────────┘"), std::string::npos);
    EXPECT_GE(screens.find("Selected Entry:   S1299 "), 0);
    // Page Down moves on by the 18 rows shown.
    EXPECT_GE(screens.find("Selected Entry:   S1018 "), 0);
}

}  // namespace
}  // namespace navora::test
