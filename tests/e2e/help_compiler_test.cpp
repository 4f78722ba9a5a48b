// The help file the build ships beside the program, and the compiler that
// makes it: every category the menus use is there, every page fits the help
// window, every choice leads somewhere, and a source that breaks one of these
// rules is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>

#include "platform/dos_files.h"
#include "shell/help_categories.h"
#include "shell/help_file.h"
#include "support/test_support.h"

namespace navora {
namespace {

namespace fs = std::filesystem;
using test::output_of;
using test::ScratchDir;
using test::write_text;

// The help file is read from the directory that holds the built program, so these tests check the
// file exactly as the build placed it.
const fs::path SHIPPED_HELP = fs::path(NAVORA_EXE).parent_path() / "NAVORA.HLP";
// The compiler is run through the shell, and each test reads its merged output together with an
// echoed exit status.
const fs::path COMPILER = fs::path(NAVORA_BUILD_DIR) / "make_help";

// For each category in the shell's table, the test looks up the record, seeks to its position and
// reads the first page; ASSERT stops on a missing record because there would be no position to
// seek to.
TEST(ShippedHelp, OpensOnEveryCategoryTheMenusUse) {
    FilePtr file(std::fopen(SHIPPED_HELP.c_str(), "rb"));
    ASSERT_TRUE(file) << SHIPPED_HELP;
    for (std::uint16_t number : help::SHELL_CATEGORIES) {
        auto record = look_up_help(file.get(), number);
        ASSERT_TRUE(record) << "category " << number;
        seek_help_position(file.get(), record->position);
        HelpPage page = read_help_page(file.get());
        EXPECT_GE(page.lines.size(), 3u) << "category " << number << " says next to nothing";
    }
}

// Walks every index record line by line until the category's end mark; each page-end mark starts
// the next page and resets the row count.
TEST(ShippedHelp, EveryPageFitsTheWindowAndEveryChoiceLeadsSomewhere) {
    FilePtr file(std::fopen(SHIPPED_HELP.c_str(), "rb"));
    ASSERT_TRUE(file);
    auto index = read_help_index(file.get());
    ASSERT_TRUE(index);
    EXPECT_GT(index->size(), 45u);
    for (const HelpIndexRecord& record : *index) {
        seek_help_position(file.get(), record.position);
        // Read the raw lines, so a page longer than the window would show.
        int page = 0, rows = 0;
        std::string line;
        std::vector<std::string> choices;
        while (read_help_line(file.get(), line) && !is_category_end(line)) {
            if (is_page_end(line)) {
                ++page;
                rows = 0;
                continue;
            }
            ++rows;
            std::vector<HelpChoice> found;
            // The row is passed zero-based, and any choices on the line are appended to found;
            // width is measured on the shown text because markup can show fewer characters than
            // the raw line holds.
            std::string shown = resolve_help_line(line, rows - 1, found);
            EXPECT_LE(shown.size(), static_cast<std::size_t>(HELP_PAGE_COLUMNS)) << record.name << ": " << line;
            EXPECT_LE(rows, HELP_PAGE_ROWS) << record.name << " page " << page + 1;
            for (const HelpChoice& choice : found) choices.push_back(choice.text);
        }
        // Choice names are looked up only after the category's lines have all been read, so no
        // lookup falls between two line reads.
        for (const std::string& choice : choices) {
            EXPECT_TRUE(look_up_help(file.get(), std::string_view(choice))) << record.name << " -> " << choice;
        }
    }
}

TEST(HelpCompiler, RefusesWhatTheWindowCannotShowAndNamesTheLine) {
    struct Case {
        const char* what;
        std::string source;
        const char* message;
    };
    std::string page_of_22;
    for (int i = 0; i < 22; ++i) page_of_22 += "line\n";
    // In "line read in two parts", 75 x's plus " ^One^" make 75 + 1 + 5 = 81 raw characters.
    const Case cases[] = {
        {"wide line", "@topic 1 One\n" + std::string(79, 'x') + "\n", ":2: the line shows 79 columns"},
        {"line read in two parts", "@topic 1 One\n" + std::string(75, 'x') + " ^One^\n",
         ":2: the line has 81 characters"},
        {"long page", "@topic 1 One\n" + page_of_22, ":23: a page has at most 21 lines"},
        {"unknown choice", "@topic 1 One\nsee ^Nowhere^\n", ":2: the choice ^Nowhere^ names no topic"},
        {"open choice", "@topic 1 One\nsee ^One\n", ":2: a \"^\" without its partner"},
        {"duplicate number", "@topic 1 One\nx\n@topic 1 Two\ny\n", ":3: category 1 is already defined at line 1"},
        {"duplicate name", "@topic 1 One\nx\n@topic 2 ONE\ny\n", ":3: the name \"ONE\" is already used"},
        {"mark in text", "@topic 1 One\n*E early\n", ":2: a line starting with \"*\""},
        {"required missing", "@topic 1 One\nx\n", "category 3 is required"},
        {"tab", "@topic 1 One\na\tb\n", ":2: a tab"},
    };
    // Each case gets its own directory; "--require 1,3" makes category 3 required, and the test
    // also checks that no output file is left after a refusal.
    for (const Case& c : cases) {
        ScratchDir dir;
        write_text(dir / "help.txt", c.source);
        std::string output = output_of(COMPILER.string() + " " + (dir / "help.txt").string() + " " +
                                       (dir / "OUT.HLP").string() + " --require 1,3 2>&1; echo status=$?");
        EXPECT_NE(output.find(c.message), std::string::npos) << c.what << ": " << output;
        EXPECT_NE(output.find("status=1"), std::string::npos) << c.what;
        EXPECT_FALSE(fs::exists(dir / "OUT.HLP")) << c.what;
    }
}

// The shell's table is the single source of required categories here, so every topic is generated
// from it.
TEST(HelpCompiler, RequiresEveryCategoryOfTheShellsTable) {
    // A topic for each category of the table passes; without the last one
    // the source is refused, naming it.
    std::string source;
    for (std::uint16_t number : help::SHELL_CATEGORIES) {
        source += "@topic " + std::to_string(number) + " Topic " + std::to_string(number) + "\ntext\n";
    }
    ScratchDir dir;
    auto compile = [&](const std::string& text) {
        write_text(dir / "help.txt", text);
        return output_of(COMPILER.string() + " " + (dir / "help.txt").string() + " " + (dir / "OUT.HLP").string() +
                         " --require-shell 2>&1; echo status=$?");
    };
    std::string all = compile(source);
    EXPECT_NE(all.find("status=0"), std::string::npos) << all;
    // Cutting at the last "@topic" drops exactly the final category's block.
    std::string missing = compile(source.substr(0, source.rfind("@topic")));
    // std::end(...)[-1] is the table's last entry, the category the refusal must name.
    std::string last = std::to_string(std::end(help::SHELL_CATEGORIES)[-1]);
    EXPECT_NE(missing.find("category " + last + " is required"), std::string::npos) << missing;
    EXPECT_NE(missing.find("status=1"), std::string::npos) << missing;
}

TEST(HelpCompiler, WidthCountsWhatIsShownAndPagesTurn) {
    ScratchDir dir;
    // 78 columns shown from 79 characters: ^^ shows one ^.
    std::string wide = std::string(77, 'x') + "^^";
    // The source mixes a "#" comment line, a "@page" break and blank lines at the end of a page,
    // followed by a second topic numbered 300.
    write_text(dir / "help.txt",
               "# a comment\n@topic 1 One\n" + wide + "\nsee ^Two^\n@page\nsecond\n\n\n@topic 300 Two\nz\n");
    std::string output = output_of(COMPILER.string() + " " + (dir / "help.txt").string() + " " +
                                   (dir / "OUT.HLP").string() + " 2>&1; echo status=$?");
    ASSERT_NE(output.find("status=0"), std::string::npos) << output;
    FilePtr file(std::fopen((dir / "OUT.HLP").c_str(), "rb"));
    auto one = look_up_help(file.get(), 1);
    ASSERT_TRUE(one);
    seek_help_position(file.get(), one->position);
    HelpPage first = read_help_page(file.get());
    ASSERT_EQ(first.lines.size(), 2u);
    EXPECT_EQ(first.lines[0], std::string(77, 'x') + "^");
    ASSERT_EQ(first.choices.size(), 1u);
    // Choice positions are zero-based: "see ^Two^" is the second line (row 1), and "see " takes 4
    // columns, so the choice starts at column 4.
    EXPECT_EQ(first.choices[0].row, 1);
    EXPECT_EQ(first.choices[0].column, 4);
    EXPECT_FALSE(first.last);
    HelpPage second = read_help_page(file.get());
    EXPECT_EQ(second.lines, std::vector<std::string>{"second"});  // blank lines ending a page are dropped
    EXPECT_TRUE(second.last);
    // The lookup by name ignores case: "two" finds the topic named "Two", matching the compiler's
    // refusal of "ONE" after "One".
    EXPECT_TRUE(look_up_help(file.get(), std::string_view("two")));
}

}  // namespace
}  // namespace navora
