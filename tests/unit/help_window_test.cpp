// F1 help in its window, driven by key scripts over small help files: pages
// and their captions, choices and where they lead, the messages of a missing
// file, category or choice, and what help leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/keyboard.h"
#include "shell/help.h"
#include "support/help_files.h"
#include "support/test_support.h"
#include "unit/text_kit_fixture.h"

namespace navora {
namespace {

using test::help_file_bytes;
using test::ScratchDir;

struct HelpWindowTest : test::TextKitTest {
    ScratchDir dir;
    std::string path = (dir / "NAVORA.HLP").string();
    void SetUp() override {
        TextKitTest::SetUp();
        setup_help(kit, path);
    }
    void write_help(const std::vector<test::HelpSource>& categories) {
        test::write_text(dir / "NAVORA.HLP", help_file_bytes(categories));
    }
    // Help for `category` with the keys typed, as F1 runs it.
    void help_on(std::uint16_t category, const std::string& keys) {
        kit.set_help_category(category);
        use_keys(keys);
        show_help(kit, path);
    }
    static std::string row(const TextScreen& screen, int r) { return row_text(screen, r); }
    // The page's text row r (window row r is screen row 3 + r, from column 1).
    static std::string text_row(const TextScreen& screen, int r) {
        std::string line = row(screen, 3 + r).substr(1, 78);
        return line.substr(0, line.find_last_not_of(' ') + 1);
    }
    static std::string bottom_frame(const TextScreen& screen) { return row(screen, 24); }
};

const std::string THREE_PAGES = "Page one\nsee ^Colors^ or ^Cats^\n*P\nPage two\n*P\nPage three\n*E\n";

TEST_F(HelpWindowTest, PagesTurnWithTheirCaptions) {
    write_help({{34, "Printer", THREE_PAGES}});
    // The first page has choices: PgDn closes them and turns the page.
    help_on(34, "PgUp PgDn PgDn PgDn PgUp x Esc");
    ASSERT_GE(waits.size(), 6u);
    struct Expect {
        std::size_t wait;
        const char* first_line;
        const char* caption;
    };
    const Expect expected[] = {
        {0, "Page one", " PgDn "},   {1, "Page one", " PgDn "},   {2, "Page two", " PgUp/PgDn "},
        {3, "Page three", " PgUp "}, {4, "Page three", " PgUp "}, {5, "Page two", " PgUp/PgDn "},
        {6, "Page two", " PgUp/PgDn "},
    };
    for (const Expect& e : expected) {
        const TextScreen& screen = waits.at(e.wait);
        EXPECT_EQ(text_row(screen, 0), e.first_line) << "wait " << e.wait;
        std::string frame = bottom_frame(screen);
        EXPECT_EQ(frame.substr(52, std::string(e.caption).size()), e.caption) << "wait " << e.wait;
        EXPECT_EQ(frame.substr(6, 25), " ESC to Return to Navora ");
        // A shorter caption leaves no rest of a longer one behind.
        EXPECT_EQ(static_cast<unsigned char>(frame[52 + std::string(e.caption).size()]), 0xC4) << e.wait;
    }
    EXPECT_EQ(row(waits[0], 2).substr(33, 13), " Navora Help ");
    EXPECT_EQ(kit.open_window_count(), 0);
}

TEST_F(HelpWindowTest, OnePageShowsNoTurnCaptionAndIgnoresTheTurnKeys) {
    write_help({{35, "Page", "Just this.\nUse ^^ here\n*E\n"}});
    help_on(35, "PgDn PgUp Esc");
    ASSERT_EQ(waits.size(), 3u);
    for (const TextScreen& screen : waits) {
        EXPECT_EQ(text_row(screen, 0), "Just this.");
        EXPECT_EQ(text_row(screen, 1), "Use ^ here");
        EXPECT_EQ(bottom_frame(screen).substr(52, 10), std::string(10, '\xC4'));
    }
}

TEST_F(HelpWindowTest, ChoicesAreBoldLettersMoveAndEnterFollows) {
    write_help({{34, "Printer", "See ^Printing^ and ^Colors^ for details\n*E\n"},
                {50, "colors", "All about colours.\n*E\n"},
                {51, "Printing", "About printing.\n*E\n"}});
    help_on(34, "c p c Left Right Enter Esc");
    ASSERT_EQ(waits.size(), 7u);
    const TextScreen& first = waits[0];
    EXPECT_EQ(text_row(first, 0), "See Printing and Colors for details");
    // Screen row 3, column 1 + window column; the bar starts on the first choice.
    EXPECT_EQ(first.attributes[3][1 + 4], program_settings.highlight_color);
    EXPECT_EQ(first.attributes[3][1 + 17], program_settings.bold_color);
    EXPECT_EQ(first.attributes[3][1 + 0], program_settings.normal_color);
    EXPECT_EQ(first.attributes[4][1], program_settings.menu_graphics_color);  // the empty area
    EXPECT_EQ(first.attributes[2][0], program_settings.menu_graphics_color);  // the frame
    // A letter only moves the bar: c, p, c.
    EXPECT_EQ(waits[1].attributes[3][1 + 17], program_settings.highlight_color);
    EXPECT_EQ(waits[2].attributes[3][1 + 4], program_settings.highlight_color);
    EXPECT_EQ(waits[3].attributes[3][1 + 17], program_settings.highlight_color);
    EXPECT_EQ(text_row(waits[3], 0), "See Printing and Colors for details");
    // The arrows move it too.
    EXPECT_EQ(waits[4].attributes[3][1 + 4], program_settings.highlight_color);
    EXPECT_EQ(waits[5].attributes[3][1 + 17], program_settings.highlight_color);
    // Enter shows the category named COLORS, colors or Colors.
    EXPECT_EQ(text_row(waits[6], 0), "All about colours.");
}

TEST_F(HelpWindowTest, AChoiceNamingNoCategoryShowsTheCurrentOneAgain) {
    write_help({{34, "Printer", THREE_PAGES}});
    help_on(34, "Enter Enter Esc");  // the error box takes the second Enter
    ASSERT_EQ(waits.size(), 3u);
    std::string box;
    for (int r = 0; r < 25; ++r) box += row(waits[1], r);
    EXPECT_NE(box.find("Help Catagory Not Found: Colors"), std::string::npos);
    EXPECT_EQ(text_row(waits[2], 0), "Page one");
    EXPECT_EQ(bottom_frame(waits[2]).substr(52, 6), " PgDn ");
}

TEST_F(HelpWindowTest, MessagesOfMissingThings) {
    struct Case {
        const char* what;
        std::string file;  // empty: no file at all
        std::uint16_t category;
        const char* message;
    };
    const Case cases[] = {
        {"no file", "", 34, "Help File Not Found!!!!"},
        {"not in the index", help_file_bytes({{35, "Other", "x\n*E\n"}}), 34, "Help Catagory Not Found: 34"},
        {"no index line", help_file_bytes({{34, "Printer", "x\n*E\n"}}).substr(2), 34, "Help Catagory Not Found: 34"},
        {"no category", help_file_bytes({{34, "Printer", "x\n*E\n"}}), 0, "No help category defined."},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(path);
        if (!c.file.empty()) test::write_text(path, c.file);
        waits.clear();
        help_on(c.category, "Esc");
        ASSERT_EQ(waits.size(), 1u) << c.what;
        std::string shown;
        for (int r = 0; r < 25; ++r) shown += row(waits[0], r) + "\n";
        EXPECT_NE(shown.find(c.message), std::string::npos) << c.what << "\n" << shown;
        EXPECT_EQ(kit.open_window_count(), 0) << c.what;
        EXPECT_EQ(kit.help_category(), c.category) << c.what;
    }
    // No category: two lines inside the help window.
    EXPECT_EQ(text_row(waits[0], 0), "No help category defined.");
    EXPECT_EQ(text_row(waits[0], 1), "Press a key to continue.");
}

TEST_F(HelpWindowTest, DamagedFilesShowAnEmptyPageOrNothing) {
    // The position points beyond the file; a page without an end; an index cut short.
    std::string beyond = help_file_bytes({{34, "Printer", "x\n"}});
    beyond[beyond.find('\n') + 1 + 32] = '\x7F';
    std::string cut = help_file_bytes({{34, "Printer", "x\n"}, {35, "B", "y"}});
    cut.resize(cut.find('\n') + 1 + 36 + 10);
    for (const std::string& bytes : {beyond, help_file_bytes({{34, "Printer", "no end of line"}}), cut}) {
        test::write_text(path, bytes);
        waits.clear();
        help_on(34, "PgDn Esc");
        EXPECT_EQ(kit.open_window_count(), 0);
        EXPECT_FALSE(waits.empty());
    }
}

TEST_F(HelpWindowTest, HelpKeyInsideHelpDoesNothingAndKeysComeBack) {
    write_help({{34, "Printer", "One page.\n*E\n"}});
    kit.set_help_category(34);
    use_keys("F1 F1 Esc Esc");
    EXPECT_EQ(kit.read_key(), KEY_ESC);  // the first F1 runs help in place; the second does nothing there
    EXPECT_EQ(kit.open_window_count(), 0);
    EXPECT_EQ(waits.size(), 4u);  // before F1, help's two waits, after help
    // After help, F1 is the help key again.
    use_keys("F1 Esc Esc");
    waits.clear();
    EXPECT_EQ(kit.read_key(), KEY_ESC);
    ASSERT_EQ(waits.size(), 3u);
    EXPECT_EQ(text_row(waits[1], 0), "One page.");
}

}  // namespace
}  // namespace navora
