// The Library, Display and Output actions of the menu shell through the real
// program, headless with key scripts: what each does to the files, to the
// selections and to the screen, its error boxes and its overwrite window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/shell_support.h"
#include "shell/menu_actions.h"
#include "slide_builder.h"

namespace navora::test {
namespace {

// Two crossing vectors in colours 2 and 3 over a size-by-size square, so each size gives different
// bytes: 10 draws (0,0)-(10,10) and (10,0)-(0,10). Entry B is built from the same size in both
// libraries, so the two copies are byte for byte alike.
std::vector<std::uint8_t> slide_bytes(int size) {
    return tools::SlideBuilder{}.colour(2).vector(0, 0, size, size).colour(3).vector(size, 0, 0, size).end().bytes();
}

// The work directory: slides DOOR and WALL, the library LIB (entries A and B)
// and the library OTHER (entries B and C). Picked in the file pickers by their
// first letters.
struct ActionDir {
    ScratchDir scratch;
    fs::path work = scratch / "work";
    // The file that NAVORA_LPT1 names for each run, so whatever goes to the printer port lands
    // here and can be read back.
    fs::path port = scratch / "lpt1.prn";
    ActionDir() {
        fs::create_directories(work);
        write_file(work / "DOOR.SLD", slide_bytes(10));
        write_file(work / "WALL.SLD", slide_bytes(40));
        write_file(work / "LIB.SLB", tools::library_of({{"A", slide_bytes(20)}, {"B", slide_bytes(30)}}));
        write_file(work / "OTHER.SLB", tools::library_of({{"B", slide_bytes(30)}, {"C", slide_bytes(50)}}));
    }
    // Each run starts in the work directory with the printer port pointed at the port file.
    ShellScreens run(const std::string& keys) const {
        return run_shell_with_keys(work, keys, {{"NAVORA_LPT1", port.string()}});
    }
    // Entry names in stored order; a read that does not end in Done fails the test and returns
    // whatever names were read.
    std::vector<std::string> entries(const std::string& library) const {
        std::vector<std::string> names;
        EXPECT_EQ(read_entry_names((work / library).string(), names), NamesRead::Done);
        return names;
    }
};

// Selecting things: the slide DOOR (F3), the library LIB (F4), an entry (F2).
const std::string DOOR = "F3 d Enter ";
const std::string LIB = "F4 l Enter ";
// Opens the entry picker, jumps by the first letter and takes the entry.
std::string entry(char letter) { return std::string("F2 ") + letter + " Enter "; }

// Key scripts are split at spaces, so each character becomes its own key: "NEW" becomes "N E W ".
std::string typed(const std::string& text) {
    std::string keys;
    for (char c : text) {
        keys += c;
        keys += ' ';
    }
    return keys;
}

using Names = std::vector<std::string>;

TEST(ShellActionsTest, LibraryActionsChangeTheLibraryAndWriteIntoTheDirectory) {
    struct Case {
        std::string name;
        std::string keys;
        Names lib_after;
        std::vector<std::string> files_made;
        // Only counts when the keys selected an entry with F2; cases without one expect "<None>"
        // whatever this says.
        bool entry_kept;  // "Selected Entry" still names the entry afterwards
    };
    const Case cases[] = {
        {"add", DOOR + LIB + "l a ", {"A", "B", "DOOR"}, {}, true},
        {"update", DOOR + LIB + "l a l u ", {"A", "B", "DOOR"}, {}, true},
        {"delete", LIB + entry('a') + "l d ", {"B"}, {}, false},
        {"extract", LIB + entry('b') + "l e ", {"A", "B"}, {"B.SLD"}, true},
        {"remove", LIB + entry('a') + "l r ", {"B"}, {"A.SLD"}, false},
        {"explode", LIB + "l x ", {"A", "B"}, {"A.SLD", "B.SLD"}, true},
        {"merge", LIB + "l m " + typed("other") + "Enter ", {"A", "B", "C"}, {}, true},
        {"create", DOOR + LIB + "l c " + typed("NEW") + "Enter ", {"A", "B"}, {"NEW.SLB"}, true},
    };
    // A fresh directory per case, so an earlier case's changes to LIB or its extracted files
    // cannot reach the next.
    for (const Case& c : cases) {
        ActionDir dir;
        ShellScreens screens = dir.run(c.keys + QUIT_KEYS);
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(screens.quit_normally()) << screens.run.out << screens.run.err << screens.screen(-1);
        EXPECT_EQ(screens.find("[ Error ]"), -1) << screens.screen(screens.find("[ Error ]"));
        EXPECT_EQ(dir.entries("LIB.SLB"), c.lib_after);
        for (const std::string& file : c.files_made) EXPECT_TRUE(fs::exists(dir.work / file)) << file;
        // The extract-style steps work through this temporary slide; no case may leave it behind.
        EXPECT_FALSE(fs::exists(dir.work / "TMPSLD$$.SLD"));
        // The selections stay, except the entry after delete and remove; a
        // created library is not selected.
        std::string last = screens.screen(-4);
        EXPECT_NE(last.find("Selected Library: " + (dir.work / "LIB").string()), std::string::npos) << last;
        bool had_entry = c.keys.find("F2") != std::string::npos;
        // Expected "kept" only when an entry was picked and the case keeps it: "add" has no F2 and
        // must show <None>, while "extract" picks B and must not.
        EXPECT_EQ(last.find("Selected Entry:   <None>") == std::string::npos, had_entry && c.entry_kept) << last;
    }
}

TEST(ShellActionsTest, DeletingTheEntryDisablesTheEntryItemsAtOnce) {
    ActionDir dir;
    ShellScreens screens = dir.run(LIB + entry('a') + "l d l " + QUIT_KEYS);
    ASSERT_TRUE(screens.quit_normally());
    int menu = -1;
    // The loop keeps the last screen whose row 5 shows the Library pull-down, which is the
    // pull-down opened after the delete.
    for (int i = 0; i < static_cast<int>(screens.count()); ++i) {
        if (screens.row(i, 5).find("│ Add Slide") != std::string::npos) menu = i;
    }
    ASSERT_GE(menu, 0);
    // The Library pull-down opened after the delete: the entry items are grey.
    EXPECT_NE(screens.row(menu, 7).find("│ Delete Entry"), std::string::npos) << screens.screen(menu);
    // Pull-down text starts at column 21; "Delete Entry" has 12 letters, so offset 11 is its last
    // one.
    EXPECT_EQ(screens.attribute(menu, 7, 21 + 11), UNSELECTABLE);  // the last letter of "Delete Entry"
    // "Browse Library" has 14 letters, so offset 13 is its last; it needs only a library and stays
    // in the normal colour.
    EXPECT_EQ(screens.attribute(menu, 13, 21 + 13), NORMAL);       // "Browse Library" stays
    // The screen just before the pull-down already shows the entry cleared.
    EXPECT_NE(screens.row(menu - 1, 15).find("Selected Entry:   <None>"), std::string::npos);
}

TEST(ShellActionsTest, MergeAndCreateReadANameInTheInputWindow) {
    ActionDir dir;
    // Merge is left with Escape after "oth"; create gets "n" but no Enter before the quit keys.
    ShellScreens screens = dir.run(DOOR + LIB + "l m " + typed("oth") + "Esc l c " + typed("n") + QUIT_KEYS);
    int merge = screens.find("Library to merge in: oth");
    ASSERT_GE(merge, 0);
    // Row 12 holds the input window's top border, drawn from column 5.
    EXPECT_NE(screens.row(merge, 12).find("     ┌────"), std::string::npos);
    EXPECT_NE(screens.row(merge, 13).find("│Library to merge in: oth"), std::string::npos) << screens.row(merge, 13);
    EXPECT_GE(screens.find("Library to create: n"), 0);
    // Escape merges nothing; the created name was never finished (Esc in QUIT_KEYS).
    EXPECT_EQ(dir.entries("LIB.SLB"), (Names{"A", "B"}));
    EXPECT_FALSE(fs::exists(dir.work / "N.SLB"));
}

TEST(ShellActionsTest, AFailingOperationShowsItsErrorAndLeavesTheFilesAsTheyWere) {
    ActionDir dir;
    const auto library = read_file(dir.work / "LIB.SLB");
    // WALL is added twice: the second add fails; then a merge of a missing library.
    ShellScreens screens =
        dir.run("F3 w Enter " + LIB + "l a l a Enter l m " + typed("gone") + "Enter Enter " + QUIT_KEYS);
    ASSERT_TRUE(screens.quit_normally());
    int added_twice = screens.find("Error: Slide to add already in library: WALL.");
    ASSERT_GE(added_twice, 0);
    EXPECT_NE(screens.screen(added_twice).find("[ Error ]"), std::string::npos);
    EXPECT_GE(screens.find("Error: Can't open library file: gone.SLB."), 0);
    // The first add of WALL went through; only the second add and the merge failed.
    EXPECT_EQ(dir.entries("LIB.SLB"), (Names{"A", "B", "WALL"}));
    // No temporary files, matched by "$$" or ".navora" in the name, may remain from either failed
    // operation.
    for (const auto& file : fs::directory_iterator(dir.work)) {
        std::string name = file.path().filename().string();
        EXPECT_TRUE(name.find("$$") == std::string::npos && name.find(".navora") == std::string::npos) << name;
    }
    // The shell went on: the box closed and the menus came back.
    EXPECT_EQ(screens.screen(added_twice + 1).find("[ Error ]"), std::string::npos);
}

TEST(ShellActionsTest, ConvertersWriteTheirOutputsAndNeverLeaveTheExtractedEntry) {
    struct Case {
        std::string keys;
        std::string output;
        // An empty prefix checks only that the output exists, as for the PLT cases.
        std::string starts;  // the output's first bytes
    };
    const Case cases[] = {
        {DOOR + "o d ", "DOOR.DXF", "0\r\nSECTION"},
        {DOOR + "o h ", "DOOR.PLT", ""},
        {LIB + entry('b') + "o x ", "B.DXF", "0\r\nSECTION"},
        {LIB + entry('b') + "o g ", "B.PLT", ""},
    };
    // x and g convert the selected entry, which is first written out as the temporary slide; d and
    // h convert the selected slide file.
    for (const Case& c : cases) {
        ActionDir dir;
        ShellScreens screens = dir.run(c.keys + QUIT_KEYS);
        SCOPED_TRACE(c.output);
        ASSERT_TRUE(screens.quit_normally());
        EXPECT_EQ(screens.find("[ Error ]"), -1);
        ASSERT_TRUE(fs::exists(dir.work / c.output));
        auto bytes = read_file(dir.work / c.output);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(c.starts.size())), c.starts);
        EXPECT_FALSE(fs::exists(dir.work / "TMPSLD$$.SLD"));
    }
}

TEST(ShellActionsTest, AnEntryThatCannotBeConvertedLeavesNoTemporarySlide) {
    ActionDir dir;
    auto damaged = slide_bytes(20);
    // Cutting the last three bytes drops the end record, which the converters report as damage.
    damaged.resize(damaged.size() - 3);  // no end record
    write_file(dir.work / "LIB.SLB", tools::library_of({{"A", damaged}, {"B", slide_bytes(30)}}));
    // Each Enter closes the error box of the conversion before it.
    ShellScreens screens = dir.run(LIB + entry('a') + "o x Enter o g Enter " + QUIT_KEYS);
    ASSERT_TRUE(screens.quit_normally());
    EXPECT_GE(screens.find("Error: Damaged"), 0);
    EXPECT_FALSE(fs::exists(dir.work / "TMPSLD$$.SLD"));
    EXPECT_FALSE(fs::exists(dir.work / "A.DXF"));
    EXPECT_FALSE(fs::exists(dir.work / "A.PLT"));
}

TEST(ShellActionsTest, TheExtractedEntryGoesWhenTheProgramIsBrokenOffAtTheOverwriteQuestion) {
    ActionDir dir;
    write_text(dir.work / "B.DXF", "old");
    // The keys end while the question waits, with the entry extracted: that is Ctrl-Break.
    ShellScreens screens = dir.run(LIB + entry('b') + "o x");
    EXPECT_GE(screens.find(" File Already Exists! "), 0);
    EXPECT_NE(screens.run.out.find("Navora terminated on keyboard interrupt."), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.work / "TMPSLD$$.SLD"));
    // The existing B.DXF is never overwritten, since the question was not answered.
    EXPECT_EQ(slurp(dir.work / "B.DXF"), "old");
}

TEST(ShellActionsTest, SlideFormatConversionsGoThereAndBack) {
    ActionDir dir;
    const auto original = read_file(dir.work / "DOOR.SLD");
    // The first "o o" rewrites DOOR.SLD in its old form, so the bytes must change.
    ShellScreens screens = dir.run(DOOR + "o o " + QUIT_KEYS);
    ASSERT_TRUE(screens.quit_normally());
    const auto old_form = read_file(dir.work / "DOOR.SLD");
    EXPECT_NE(old_form, original);
    // Asking for the old form again only gives the error (closed by Enter); "o n" then brings the
    // file back to the exact original bytes.
    screens = dir.run(DOOR + "o o Enter o n " + QUIT_KEYS);
    EXPECT_GE(screens.find("Error: Slide file is already in desired format."), 0);
    EXPECT_EQ(read_file(dir.work / "DOOR.SLD"), original);
}

TEST(ShellActionsTest, TheOverwriteWindowAsksNoOrYes) {
    ActionDir dir;
    write_text(dir.work / "DOOR.DXF", "keep me");
    // Answered No (the first item), then Yes.
    ShellScreens screens = dir.run(DOOR + "o d Enter " + QUIT_KEYS);
    ASSERT_TRUE(screens.quit_normally());
    int asked = screens.find(" File Already Exists! ");
    ASSERT_GE(asked, 0);
    EXPECT_NE(screens.row(asked, 10).find("        ┌"), std::string::npos);
    EXPECT_NE(screens.screen(asked).find("OK to overwrite file: DOOR.DXF? "), std::string::npos)
        << screens.screen(asked);
    EXPECT_NE(screens.row(asked, 12).find("│No │"), std::string::npos) << screens.row(asked, 12);
    EXPECT_NE(screens.row(asked, 13).find("│Yes│"), std::string::npos);
    // The status window is already on screen at rows 18 and 19 while the question waits.
    EXPECT_NE(screens.row(asked, 19).find("Generating DXF File..."), std::string::npos) << "the status window";
    EXPECT_NE(screens.row(asked, 18).find(" Status "), std::string::npos);
    EXPECT_EQ(read_file(dir.work / "DOOR.DXF"), std::vector<std::uint8_t>({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));

    // Down moves to Yes, so a full DXF replaces the seven bytes.
    screens = dir.run(DOOR + "o d Down Enter " + QUIT_KEYS);
    ASSERT_TRUE(screens.quit_normally());
    EXPECT_GT(read_file(dir.work / "DOOR.DXF").size(), 100u);
    // The status window is gone once the operation has returned.
    EXPECT_EQ(screens.row(-4, 19).find("Generating"), std::string::npos);
}

TEST(ShellActionsTest, ListingsGoToThePrinterPortAndToTheScreen) {
    ActionDir dir;
    // The first listing takes the first choice, To Printer; the second moves Down to the screen
    // choice, and Esc closes the listing window.
    ShellScreens screens = dir.run(LIB + "l l Enter l l Down Enter Esc " + QUIT_KEYS);
    ASSERT_TRUE(screens.quit_normally());
    int choice = screens.find("To Printer");
    ASSERT_GE(choice, 0);
    EXPECT_NE(screens.row(choice, 12).find("│ To Printer │"), std::string::npos) << screens.row(choice, 12);
    std::string library = (dir.work / "LIB.SLB").string();
    auto printed = read_file(dir.port);
    // Each name is padded to 12 columns after a five-space indent: "A" plus 11 spaces, then "B"
    // plus 11, then a form feed ends the page.
    EXPECT_EQ(std::string(printed.begin(), printed.end()),
              "Listing of Slide Library: " + library + "\r\n\r\n     A           B           \f");
    int shown = -1;
    // The last screen after the choice whose row 4 shows the library path is taken as the listing
    // window.
    for (int i = choice + 1; i < static_cast<int>(screens.count()); ++i) {
        if (screens.row(i, 4).find(library) != std::string::npos) shown = i;
    }
    ASSERT_GE(shown, 0) << "the listing window is titled with the library";
    EXPECT_NE(screens.row(shown, 5).find("│ A  B "), std::string::npos) << screens.row(shown, 5);
}

TEST(ShellActionsTest, ALongEntryNameIsPrintedButNotListedForChoosing) {
    ActionDir dir;
    // A 13-character name is longer than the 12-column field, so the printed listing runs it
    // straight into B without padding.
    write_file(dir.work / "LIB.SLB", tools::library_of({{"THIRTEENCHARS", slide_bytes(20)}, {"B", slide_bytes(30)}}));
    ShellScreens screens = dir.run(LIB + "F2 l l Enter " + QUIT_KEYS);
    ASSERT_TRUE(screens.quit_normally());
    EXPECT_EQ(screens.find("│ THIRTEENCHARS"), -1) << "the entry list is 12 columns wide";
    EXPECT_GE(screens.find("Selected Entry:   <None>"), 0);
    EXPECT_EQ(slurp(dir.port), "Listing of Slide Library: " + (dir.work / "LIB.SLB").string() +
                                   "\r\n\r\n     THIRTEENCHARSB           \f");
}

TEST(ShellActionsTest, APrinterThatCannotBeOpenedIsSaidInABox) {
    ActionDir dir;
    // The port path lies under directories that do not exist, so the port cannot be opened; the
    // second Enter closes the error box.
    ShellScreens screens = run_shell_with_keys(dir.work, LIB + "l l Enter Enter " + QUIT_KEYS,
                                               {{"NAVORA_LPT1", (dir.scratch / "no" / "such" / "port").string()}});
    ASSERT_TRUE(screens.quit_normally());
    EXPECT_GE(screens.find("Error: Can't open printer port."), 0);
}

TEST(ShellActionsTest, GraphicsActionsShowTheSlideAndBringTheTextScreenBack) {
    struct Case {
        std::string name;
        // Each graphics step is followed by the keys that leave it, such as x or Space Enter.
        std::string keys;  // the graphics part ends with its own keys
        bool prints;
    };
    const Case cases[] = {
        {"show slide", DOOR + "d s x ", false},
        {"view entry", LIB + entry('b') + "d v x ", false},
        {"browse", LIB + "l b Space Enter ", false},
        {"print slide", DOOR + "o p ", true},
        {"print entry", LIB + entry('a') + "o e ", true},
    };
    for (const Case& c : cases) {
        ActionDir dir;
        ShellScreens screens = dir.run(c.keys + QUIT_KEYS);
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(screens.quit_normally()) << screens.run.out << screens.run.err;
        EXPECT_EQ(screens.find("[ Error ]"), -1) << screens.screen(screens.find("[ Error ]"));
        // The first picture file in the run's screen order marks where the graphics screen was
        // shown.
        auto png = std::find_if(screens.order.begin(), screens.order.end(),
                                [](const std::string& name) { return name.ends_with(".png"); });
        ASSERT_NE(png, screens.order.end()) << "a graphics screen was shown";
        // The text screen after the graphics is the one before it, with the
        // pull-down closed afterwards.
        int before = static_cast<int>(std::count_if(screens.order.begin(), png, [](const std::string& name) {
                         return name.ends_with(".txt");
                     })) - 1;
        ASSERT_GE(before, 0);
        // Beside the pull-down (closed afterwards), every cell is as it was.
        for (int row = 0; row < 25; ++row) {
            // Rows 4 to 15 skip columns below 62, where the pull-down stood before and is closed
            // after; every other cell must match in text and colour.
            for (int column = row >= 4 && row <= 15 ? 62 : 0; column < 80; ++column) {
                ASSERT_EQ(screens.text[static_cast<std::size_t>(before + 1)][static_cast<std::size_t>(row)][static_cast<std::size_t>(column)],
                          screens.text[static_cast<std::size_t>(before)][static_cast<std::size_t>(row)][static_cast<std::size_t>(column)])
                    << row << "," << column;
                ASSERT_EQ(screens.attribute(before + 1, row, column), screens.attribute(before, row, column));
            }
        }
        // Only the print actions may put bytes in the port file; the show, view and browse cases
        // must leave it absent or empty.
        EXPECT_EQ(fs::exists(dir.port) && fs::file_size(dir.port) > 0, c.prints);
    }
}

}  // namespace
}  // namespace navora::test
