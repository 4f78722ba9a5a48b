// The help file reader: the index by number and by name, pages and their
// choices, turning pages, and damaged files that must read as nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/help_file.h"
#include "support/help_files.h"

namespace navora {
namespace {

using test::HelpSource;
using test::help_file_bytes;

// An in-memory file over the bytes, closed at the end of the test.
struct MemoryFile {
    // Declared before `file`, so the string already holds the bytes when the constructor opens the
    // stream over it; the stream reads this buffer in place, so it must stay unchanged while the
    // file is open.
    std::string bytes;
    std::FILE* file;
    explicit MemoryFile(std::string data) : bytes(std::move(data)) {
        file = fmemopen(bytes.data(), bytes.size(), "rb");
    }
    ~MemoryFile() { std::fclose(file); }
};

// Seeks to an index position and reads one line there, so a test can check that a record's
// position lands on the first line of its category's text.
std::string text_at(std::FILE* file, std::uint32_t position) {
    seek_help_position(file, position);
    std::string line;
    read_help_line(file, line);
    return line;
}

TEST(HelpIndex, FindsCategoriesByNumberAndByNameIgnoringCase) {
    MemoryFile help(help_file_bytes({{3, "Open Slide", "Opens a slide.\n*E\n"},
                                     {44, "Colors", "About colours.\n*E\n"},
                                     {44, "Second", "Never reached.\n*E\n"}}));
    // The lookup by number scans the records in order and returns the first match, so the second
    // record numbered 44 ("Second") is never found.
    auto by_number = look_up_help(help.file, 44);
    ASSERT_TRUE(by_number);
    EXPECT_EQ(by_number->name, "Colors");  // the first record of a number wins
    EXPECT_EQ(text_at(help.file, by_number->position), "About colours.");

    // All three spellings must find the same record, so names are compared without regard to case.
    for (const char* name : {"COLORS", "colors", "Colors"}) {
        auto by_name = look_up_help(help.file, std::string_view(name));
        ASSERT_TRUE(by_name) << name;
        EXPECT_EQ(by_name->number, 44);
    }
    // Number 4 is absent, and "Color" is only a prefix of "Colors": a name must match whole, not
    // as a prefix.
    EXPECT_FALSE(look_up_help(help.file, 4));
    EXPECT_FALSE(look_up_help(help.file, std::string_view("Color")));
}

TEST(HelpIndex, EndsAtTheEndRecordOrTheEndOfTheFile) {
    // An end record in the middle hides the records after it.
    std::string bytes = help_file_bytes({{1, "One", "x\n*E\n"}, {2, "Two", "y\n*E\n"}});
    std::string hidden = bytes;
    // The offset of the second record is the index line plus its line end, then one 36-byte
    // record.
    std::size_t second = hidden.find('\n') + 1 + 36;
    // Bytes 32 to 35 of the second record are set to 0xFF, which makes it an end record, so record
    // 2 reads as absent even though its bytes follow.
    hidden[second + 32] = hidden[second + 33] = hidden[second + 34] = hidden[second + 35] = '\xFF';
    MemoryFile ended(hidden);
    EXPECT_TRUE(look_up_help(ended.file, 1));
    EXPECT_FALSE(look_up_help(ended.file, 2));

    // An index running past the end: the records that are whole still count.
    std::string cut = "*i lower case works\n" + bytes.substr(bytes.find('\n') + 1, 36 + 20);
    MemoryFile short_index(cut);
    EXPECT_TRUE(look_up_help(short_index.file, 1));
    EXPECT_FALSE(look_up_help(short_index.file, 2));
    // The index itself is readable here, and it holds just the one whole record.
    ASSERT_TRUE(read_help_index(short_index.file));
    EXPECT_EQ(read_help_index(short_index.file)->size(), 1u);
}

TEST(HelpIndex, FileWithoutIndexLineHasNoCategories) {
    // None of these has an index line the reader accepts: no bytes, "*X", "I*", a lone '*' with no
    // line end, and a real file missing its first byte; each must give no record and no index.
    for (std::string bytes : {std::string(), std::string("*X\n"), std::string("I*\n"), std::string("*"),
                              help_file_bytes({{1, "One", "x\n"}}).substr(1)}) {
        MemoryFile help(bytes);
        EXPECT_FALSE(look_up_help(help.file, 1)) << bytes;
        EXPECT_FALSE(look_up_help(help.file, std::string_view("One")));
        EXPECT_FALSE(read_help_index(help.file));
    }
}

TEST(HelpIndex, NameFillingItsWholeFieldIsReadToTheFieldsEnd) {
    // A 30-character name leaves no room for a terminator, so the reader must stop at the field's
    // end; finding it by the lower-case spelling also checks the case-free compare.
    std::string bytes = help_file_bytes({{7, std::string(30, 'N'), "x\n*E\n"}});
    MemoryFile help(bytes);
    auto record = look_up_help(help.file, std::string_view(std::string(30, 'n')));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->number, 7);
}

TEST(HelpLine, CaretsMakeChoicesAndDoubleCaretsShowOne) {
    struct Case {
        const char* line;
        const char* shown;
        std::vector<HelpChoice> choices;
    };
    const Case cases[] = {
        {"See ^Printing^ and ^Colors^ for details", "See Printing and Colors for details",
         {{5, 4, "Printing"}, {5, 17, "Colors"}}},
        {"Use ^^ here", "Use ^ here", {}},
        {"^Start^ of a line", "Start of a line", {{5, 0, "Start"}}},
        {"2^^3 is ^Power^", "2^3 is Power", {{5, 7, "Power"}}},
        {"an open ^choice", "an open choice", {}},
        {"ends with ^^", "ends with ^", {}},
        {"plain text", "plain text", {}},
    };
    for (const Case& c : cases) {
        std::vector<HelpChoice> choices;
        // The row given, 5, is stored unchanged in every choice the line adds.
        EXPECT_EQ(resolve_help_line(c.line, 5, choices), c.shown) << c.line;
        ASSERT_EQ(choices.size(), c.choices.size()) << c.line;
        for (std::size_t i = 0; i < choices.size(); ++i) {
            EXPECT_EQ(choices[i].row, c.choices[i].row);
            EXPECT_EQ(choices[i].column, c.choices[i].column) << c.line;
            EXPECT_EQ(choices[i].text, c.choices[i].text);
        }
    }
}

TEST(HelpLine, LongLinesComeInPartsOfSeventyNine) {
    std::string exact(79, 'a');
    std::string longer(100, 'b');
    // The input is 79 'a', LF, then 100 'b', CR LF, then a last line with no line end.
    MemoryFile help(exact + "\n" + longer + "\r\nlast without an end");
    std::string line;
    ASSERT_TRUE(read_help_line(help.file, line));
    EXPECT_EQ(line, exact);  // a line of exactly 79 keeps its line end to itself
    ASSERT_TRUE(read_help_line(help.file, line));
    EXPECT_EQ(line, std::string(79, 'b'));
    ASSERT_TRUE(read_help_line(help.file, line));
    EXPECT_EQ(line, std::string(21, 'b'));  // the CR of CR LF is not text
    ASSERT_TRUE(read_help_line(help.file, line));
    EXPECT_EQ(line, "last without an end");
    // Once the stream is exhausted, the reader reports false instead of returning an empty line.
    EXPECT_FALSE(read_help_line(help.file, line));
}

// A category of three pages, the marks in either case.
const char* const THREE_PAGES = "Page one\nsee ^Two^\n*p\nPage two\n*P\nPage three\n^One^ and ^Two^\n*e\nafter the end\n";

TEST(HelpPage, PagesEndAtTheirMarksAndTheLastAtTheCategoryEnd) {
    MemoryFile help(help_file_bytes({{1, "One", THREE_PAGES}, {2, "Two", "Single page\n*E\n"}}));
    auto record = look_up_help(help.file, 1);
    ASSERT_TRUE(record);
    // `read_help_page` reads from wherever the stream stands, so the category's start is sought
    // first; each later call continues after the previous page's mark.
    seek_help_position(help.file, record->position);
    HelpPage first = read_help_page(help.file);
    EXPECT_EQ(first.lines, (std::vector<std::string>{"Page one", "see Two"}));
    EXPECT_FALSE(first.last);
    ASSERT_EQ(first.choices.size(), 1u);
    // Rows count from 0 within each page, so the second line of the page is row 1, and "Two"
    // follows "see " at column 4.
    EXPECT_EQ(first.choices[0].row, 1);
    EXPECT_EQ(first.choices[0].column, 4);
    HelpPage second = read_help_page(help.file);
    EXPECT_EQ(second.lines, std::vector<std::string>{"Page two"});
    EXPECT_FALSE(second.last);
    HelpPage third = read_help_page(help.file);
    EXPECT_EQ(third.lines, (std::vector<std::string>{"Page three", "One and Two"}));
    // Only the third page ends at the category's end mark, so only it is last; "after the end" is
    // never read.
    EXPECT_TRUE(third.last);
    ASSERT_EQ(third.choices.size(), 2u);
    // In "One and Two", the second choice comes after "One and " at column 8.
    EXPECT_EQ(third.choices[1].column, 8);
}

TEST(HelpPage, SeekingGoesToAPageOrStopsAtTheLast) {
    MemoryFile help(help_file_bytes({{1, "One", THREE_PAGES}}));
    std::uint32_t start = look_up_help(help.file, 1)->position;
    struct Case {
        int target;
        int reached;
        const char* first_line;
    };
    const Case cases[] = {{0, 0, "Page one"},  {-3, 0, "Page one"}, {1, 1, "Page two"},
                          {2, 2, "Page three"}, {3, 2, "Page three"}, {50, 2, "Page three"}};
    for (const Case& c : cases) {
        // Each call starts again from `start`, whatever was read before. A target below 0 gives
        // page 0, and a target past the last page gives page 2. The stream is left at the start of
        // the page reached, so the next read shows that page.
        EXPECT_EQ(seek_help_page(help.file, start, c.target), c.reached) << c.target;
        EXPECT_EQ(read_help_page(help.file).lines.at(0), c.first_line) << c.target;
    }
}

TEST(HelpPage, ThePageEndsWithTheFileWhenNoMarkComes) {
    std::string bytes = help_file_bytes({{1, "One", "only\nlines"}});
    MemoryFile help(bytes);
    std::uint32_t start = look_up_help(help.file, 1)->position;
    seek_help_position(help.file, start);
    HelpPage page = read_help_page(help.file);
    EXPECT_EQ(page.lines, (std::vector<std::string>{"only", "lines"}));
    EXPECT_TRUE(page.last);
    // With no page mark, the only page is page 0, so a target of 4 reaches 0.
    EXPECT_EQ(seek_help_page(help.file, start, 4), 0);
}

TEST(HelpPage, RowsAndChoicesOutsideTheWindowAreNotKept) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "^Line^ " + std::to_string(i) + "\n";
    // Thirty rows with one choice each, then one more row whose choice starts at column 75.
    text += std::string(75, ' ') + "^Edge^\n*E\n";
    MemoryFile help(help_file_bytes({{1, "Line", text}}));
    seek_help_position(help.file, look_up_help(help.file, 1)->position);
    HelpPage page = read_help_page(help.file);
    // Rows past the window are not kept, and neither are their choices, so each kept row
    // contributes exactly one choice; the page still ends as the last.
    EXPECT_EQ(page.lines.size(), static_cast<std::size_t>(HELP_PAGE_ROWS));
    EXPECT_EQ(page.choices.size(), static_cast<std::size_t>(HELP_PAGE_ROWS));
    EXPECT_TRUE(page.last);
}

TEST(HelpPage, APositionBeyondTheFileGivesAnEmptyLastPage) {
    std::string bytes = help_file_bytes({{1, "One", "x\n*E\n"}});
    MemoryFile help(bytes);
    // A position past the end of the file reads nothing: the page is empty and last, and seeking
    // from there reaches page 0.
    seek_help_position(help.file, 0xFFFFFFF0u);
    HelpPage page = read_help_page(help.file);
    EXPECT_TRUE(page.lines.empty());
    EXPECT_TRUE(page.last);
    EXPECT_EQ(seek_help_page(help.file, 0xFFFFFFF0u, 3), 0);
}

}  // namespace
}  // namespace navora
