// The Settings pull-down through a copy of the real program, headless with key
// scripts: the pick lists and what they store, the colour menu, the printer
// list, saving into the program file and starting that file again, a program
// file that cannot be changed, and F1 help on the menus.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/settings.h"
#include "e2e/shell_support.h"
#include "slide_builder.h"

namespace navora::test {
namespace {

// A copy of the program with its printer and help files in bin/, and a work
// directory with the slide DOOR. Saving changes the copy, never build/navora.
struct ProgramCopy {
    ScratchDir scratch;
    fs::path bin = scratch / "bin";
    fs::path program = bin / "navora";
    fs::path work = scratch / "work";
    std::vector<std::uint8_t> original;
    ProgramCopy() {
        fs::create_directories(bin);
        fs::create_directories(work);
        fs::path built = fs::path(NAVORA_EXE).parent_path();
        fs::copy_file(NAVORA_EXE, program);
        fs::copy_file(built / "NAVORA.PDL", bin / "NAVORA.PDL");
        fs::copy_file(built / "NAVORA.HLP", bin / "NAVORA.HLP");
        write_file(work / "DOOR.SLD", tools::SlideBuilder{}.colour(2).vector(0, 0, 90, 60).end().bytes());
        original = read_file(program);
    }
    ShellScreens run(const std::string& keys, const std::string& executable = {}) const {
        RunOptions how;
        how.executable = executable.empty() ? program.string() : executable;
        how.program = "navora";
        return run_shell_with_keys(work, keys, {{"NAVORA_LPT1", (scratch / "lpt1").string()}}, how);
    }
    RunResult command(const std::vector<std::string>& args) const {
        RunOptions how;
        how.executable = program.string();
        how.cwd = work;
        return run_navora(args, how);
    }
};

std::size_t marker_at(const std::vector<std::uint8_t>& bytes) {
    const char marker[] = "SelfMod";
    auto hit = std::search(bytes.begin(), bytes.end(), marker, marker + 7);
    return static_cast<std::size_t>(hit - bytes.begin());
}

int marker_count(const std::vector<std::uint8_t>& bytes) {
    const char marker[] = "SelfMod";
    int count = 0;
    for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), marker, marker + 7)) != bytes.end(); at += 7) {
        ++count;
    }
    return count;
}

// The bytes that differ between two files of the same size, as positions.
std::vector<std::size_t> changed_bytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    std::vector<std::size_t> positions;
    EXPECT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i]) positions.push_back(i);
    }
    return positions;
}

// The text under the selection bar inside a window (cells of the bar's colour).
std::string bar_text(const ShellScreens& screens, int index, int top, int left, int bottom, int right, int bar) {
    std::string text;
    for (int r = top + 1; r < bottom; ++r) {
        for (int c = left + 1; c < right; ++c) {
            if (screens.attribute(index, r, c) == bar) text += static_cast<char>(screens.text[index][r][c]);
        }
    }
    std::size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

struct ListCheck {
    const char* keys;   // in the Settings pull-down
    const char* shown;  // a choice that only this list shows
    int top, left, bottom, right;
};
const ListCheck LISTS[] = {
    {"o", "Landscape (Sideways)", 5, 25, 8, 48}, {"z", "Pen Order", 6, 36, 11, 48},
    {"l", "LPT2:", 7, 40, 11, 48},               {"d", "8514 High", 8, 36, 12, 48},
    {"f", "Binary", 9, 39, 12, 48},              {"n", "Yes", 10, 43, 13, 48},
};

// Opens every settings list and leaves it with Escape; gives the bar's text in each.
std::vector<std::string> initial_choices(const ProgramCopy& copy, int bar) {
    std::string keys = "s ";
    for (const ListCheck& list : LISTS) keys += std::string(list.keys) + " Esc ";
    ShellScreens screens = copy.run(keys + QUIT_KEYS);
    EXPECT_TRUE(screens.quit_normally()) << screens.run.out << screens.run.err;
    std::vector<std::string> bars;
    int from = 0;
    for (const ListCheck& list : LISTS) {
        int index = screens.find(list.shown, from);
        if (index < 0) {
            ADD_FAILURE() << "no list shows " << list.shown;
            bars.emplace_back();
            continue;
        }
        bars.push_back(bar_text(screens, index, list.top, list.left, list.bottom, list.right, bar));
        from = index + 1;
    }
    return bars;
}

// Choices in every list and two colours, then Save Settings answered Y.
const std::string CHANGE_AND_SAVE =
    "s o Down Enter z End Enter l End Enter d Down Enter f Down Enter n Down Enter "
    "c n y Enter f w Enter Esc s y " + QUIT_KEYS;

TEST(SettingsShell, FreshListsOpenOnTheDefaults) {
    ProgramCopy copy;
    EXPECT_EQ(initial_choices(copy, 0x30),
              (std::vector<std::string>{"Portrait (Upright)", "None", "LPT1:", "Detect", "ASCII", "No"}));
    EXPECT_EQ(read_file(copy.program), copy.original);
}

TEST(SettingsShell, ASaveChangesOnlyTheBlockAndTheNextStartUsesIt) {
    ProgramCopy copy;
    ShellScreens saving = copy.run(CHANGE_AND_SAVE);
    ASSERT_TRUE(saving.quit_normally()) << saving.run.out << saving.run.err;
    ASSERT_GE(saving.find("Save changes as defaults [Y/N]?"), 0);

    auto saved = read_file(copy.program);
    std::size_t block = marker_at(copy.original);
    for (std::size_t position : changed_bytes(copy.original, saved)) {
        EXPECT_GE(position, block);
        EXPECT_LT(position, block + SETTINGS_BLOCK_SIZE);
    }
    EXPECT_EQ(marker_count(saved), 1);
    const std::uint8_t* b = saved.data() + block;
    EXPECT_EQ(read_le32(b + 8), block);  // the file carries the marker's position
    const int options[8] = {1, 0, 1, 2, 1, 1, 1, 1};  // display type ... page orientation
    for (int i = 0; i < 8; ++i) EXPECT_EQ(read_le16(b + 12 + 2 * i), options[i]) << "option " << i;
    EXPECT_EQ(read_le16(b + 28), 14);    // normal: Yellow
    EXPECT_EQ(read_le16(b + 34), 0x3F);  // highlight: White on Dark Cyan
    EXPECT_EQ(fs::status(copy.program).permissions(), fs::status(NAVORA_EXE).permissions());
    EXPECT_EQ(std::distance(fs::directory_iterator(copy.bin), fs::directory_iterator()), 3);

    // Started again, the lists open on the saved values, in the saved colours.
    EXPECT_EQ(initial_choices(copy, 0x3F),
              (std::vector<std::string>{"Landscape (Sideways)", "Both", "File", "8514 Low", "Binary", "Yes"}));
    ShellScreens again = copy.run("s " + QUIT_KEYS);
    ASSERT_GE(again.count(), 2u);
    int settings_row = 10, text_column = 10;  // "Default Dir:" in the Current Settings window
    EXPECT_EQ(again.attribute(0, settings_row, text_column), 14);
    // Nothing has changed since the start: Save Settings is not selectable.
    int menu = again.find("Adjust Colors");
    ASSERT_GE(menu, 0);
    EXPECT_EQ(again.attribute(menu, 13, 60), 0x01);

    // The command line ignores the saved options: a DXF is ASCII without B.
    RunResult dxf = copy.command({"c", "DOOR"});
    EXPECT_EQ(dxf.status, 0) << dxf.err;
    auto drawing = read_file(copy.work / "DOOR.DXF");
    ASSERT_GE(drawing.size(), 20u);
    EXPECT_EQ(std::string(drawing.begin(), drawing.begin() + 10), "0\r\nSECTION");
}

// The build-id note of the copy, where a planted marker text harms nothing.
std::optional<std::size_t> build_id_at(const std::vector<std::uint8_t>& bytes) {
    const std::uint8_t note[] = {4, 0, 0, 0, 20, 0, 0, 0, 3, 0, 0, 0, 'G', 'N', 'U', 0};
    auto hit = std::search(bytes.begin(), bytes.end(), note, note + sizeof note);
    if (hit == bytes.end()) return std::nullopt;
    return static_cast<std::size_t>(hit - bytes.begin()) + sizeof note;
}

TEST(SettingsShell, ASecondSaveWritesAtTheStoredPosition) {
    ProgramCopy copy;
    ASSERT_TRUE(copy.run("s o Down Enter Down s y " + QUIT_KEYS).quit_normally());
    auto first = read_file(copy.program);
    std::size_t block = marker_at(copy.original);
    ASSERT_EQ(read_le32(first.data() + block + 8), block);

    // A marker text before the block: a search would now find it first.
    auto id = build_id_at(first);
    if (!id || *id > block) GTEST_SKIP() << "no build-id note before the block to plant a marker in";
    std::memcpy(first.data() + *id, "SelfMod", 7);
    write_file(copy.program, first);

    ShellScreens second = copy.run("s n Down Enter Down s y " + QUIT_KEYS);
    ASSERT_TRUE(second.quit_normally()) << second.run.out << second.run.err;
    auto after = read_file(copy.program);
    for (std::size_t position : changed_bytes(first, after)) {
        EXPECT_GE(position, block);
        EXPECT_LT(position, block + SETTINGS_BLOCK_SIZE);
    }
    EXPECT_EQ(read_le16(after.data() + block + 16), 1);  // show names
    EXPECT_EQ(read_le16(after.data() + block + 26), 1);  // page orientation, from the first save
}

TEST(SettingsShell, AProgramFileThatCannotBeReplacedStaysAsItWas) {
    ProgramCopy copy;
    std::string runner = copy.program.string();
    if (::geteuid() == 0) {
        // Root writes anywhere; without these powers it meets the directory's mode.
        if (!have_program("setpriv")) GTEST_SKIP() << "setpriv is needed to run without root's powers";
        runner = (copy.scratch / "run-unprivileged").string();
        write_text(runner, "#!/bin/sh\nexec setpriv --bounding-set=-dac_override,-dac_read_search,-fowner -- " +
                               copy.program.string() + "\n");
        fs::permissions(runner, fs::perms(0755));
    }
    fs::permissions(copy.bin, fs::perms(0555));
    // Save fails; the item stays selectable and a second try asks again.
    ShellScreens screens = copy.run("s o Down Enter Down s y Esc s n " + QUIT_KEYS, runner);
    fs::permissions(copy.bin, fs::perms(0755));
    ASSERT_TRUE(screens.quit_normally()) << screens.run.out << screens.run.err;
    int box = screens.find("Ooops... Couldn't change EXE file.");
    ASSERT_GE(box, 0);
    EXPECT_NE(screens.screen(box).find("Wait a sec... Updating EXE File..."), std::string::npos);
    EXPECT_GE(screens.find("Save changes as defaults [Y/N]?", box + 1), 0);
    EXPECT_EQ(read_file(copy.program), copy.original);
    EXPECT_EQ(std::distance(fs::directory_iterator(copy.bin), fs::directory_iterator()), 3);
}

TEST(SettingsShell, ThePrinterChosenPrintsAndIsSaved) {
    ProgramCopy copy;
    // The list: the printer in use highlighted; PostScript chosen, LPT Port to
    // the file, then Print Slide on DOOR.
    ShellScreens screens = copy.run("s p p Enter l End Enter Esc F3 d Enter o p Esc s s y " + QUIT_KEYS);
    ASSERT_TRUE(screens.quit_normally()) << screens.run.out << screens.run.err;
    int list = screens.find(" Available Printers ");
    ASSERT_GE(list, 0);
    EXPECT_NE(screens.row(list, 24).find(" ESC Aborts "), std::string::npos);
    EXPECT_EQ(bar_text(screens, list, 4, 20, 24, 48, 0x30), "Epson FX-85");
    auto printed = read_file(copy.work / "NAVORA.PRN");
    ASSERT_GE(printed.size(), 2u);
    EXPECT_EQ(std::string(printed.begin(), printed.begin() + 2), "%!");

    ShellScreens again = copy.run("s p Esc " + QUIT_KEYS);
    int reopened = again.find(" Available Printers ");
    ASSERT_GE(reopened, 0);
    EXPECT_EQ(bar_text(again, reopened, 4, 20, 24, 48, 0x30), "PostScript 300 dpi");
}

TEST(SettingsShell, ABadPrinterFileKeepsThePrinter) {
    ProgramCopy copy;
    fs::remove(copy.bin / "NAVORA.PDL");
    fs::create_directory(copy.bin / "NAVORA.PDL");  // cannot be read as a file
    ShellScreens missing = copy.run("s p Enter " + QUIT_KEYS);
    ASSERT_TRUE(missing.quit_normally());
    EXPECT_GE(missing.find("Can't open printer definition file: NAVORA.PDL"), 0);
    EXPECT_LT(missing.find(" Available Printers "), 0);

    fs::remove(copy.bin / "NAVORA.PDL");
    write_file(copy.bin / "NAVORA.PDL", std::vector<std::uint8_t>(300, 0x41));  // no whole record
    ShellScreens empty = copy.run("s p s y " + QUIT_KEYS);
    ASSERT_TRUE(empty.quit_normally());
    EXPECT_LT(empty.find(" Available Printers "), 0);
    EXPECT_LT(empty.find("Save changes"), 0);  // nothing changed, nothing to save
    EXPECT_EQ(read_file(copy.program), copy.original);
}

TEST(SettingsShell, HelpOnTheMenusFromTheShippedFile) {
    ProgramCopy copy;
    struct Case {
        const char* keys;
        const char* text;
    };
    const Case cases[] = {
        {"F1 Esc", "The menu bar"},
        {"f Down F1 Esc", "File > Open Slide (F3)"},
        {"s End F1 Esc", "Settings > Adjust Colors"},
        {"s c n F1 Esc Esc Esc", "Color Menu > Normal Text Color"},
        {"s o Enter Down End F1 Esc", "No help category defined."},
    };
    for (const Case& c : cases) {
        ShellScreens screens = copy.run(std::string(c.keys) + " Esc " + QUIT_KEYS);
        int shown = screens.find(c.text);
        EXPECT_GE(shown, 0) << c.keys;
        if (shown >= 0) {
            EXPECT_NE(screens.screen(shown).find(" Navora Help "), std::string::npos) << c.keys;
        }
        EXPECT_TRUE(screens.quit_normally()) << c.keys << screens.run.err;
    }
}

}  // namespace
}  // namespace navora::test
