// Reading the help file "NAVORA.HLP": its index, its categories and their
// pages, without a screen. The windowed help (help.h) shows what this reads.
//
// The file: a first line beginning with "*I", then 36-byte index records
// (number, name, position) up to a record whose position is 0xFFFFFFFF or the
// end of the file, then the category texts. A category is text lines up to a
// line "*E" (or the end of the file); a line "*P" ends one page and starts the
// next. In a text line "^Name^" is a choice leading to the category Name and
// "^^" stands for one "^".
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navora {

constexpr std::size_t HELP_LINE_LIMIT = 79;          // characters taken by one read
constexpr std::size_t HELP_INDEX_RECORD_SIZE = 36;
constexpr std::size_t HELP_NAME_SIZE = 30;
constexpr std::uint32_t HELP_INDEX_END = 0xFFFFFFFF;
constexpr int HELP_PAGE_ROWS = 21;                   // the help window's inside
constexpr int HELP_PAGE_COLUMNS = 78;
constexpr int FIRST_HELP_CHOICE_ID = 200;            // menu identifiers of a page's choices

struct HelpIndexRecord {
    std::uint16_t number = 0;
    std::string name;            // up to its zero byte, at most the 30-byte field
    std::uint32_t position = 0;  // of the category's first line
};

// Reads one line of at most 79 characters; a longer line comes in parts, each
// a line of its own. The line end (LF or CR LF) is not kept. False at the end
// of the file when nothing was read.
bool read_help_line(std::FILE* file, std::string& line);

// "*P" and "*E" at the start of a line, in either case.
bool is_page_end(std::string_view line);
bool is_category_end(std::string_view line);

// Looks a category up in the index, from the start of the file: by number, or
// by name ignoring case. The first match wins. Nothing when the file does not
// begin with "*I" or the index holds no such category.
std::optional<HelpIndexRecord> look_up_help(std::FILE* file, std::uint16_t number);
std::optional<HelpIndexRecord> look_up_help(std::FILE* file, std::string_view name);

// Every record of the index, in file order (for the tools and the tests).
std::optional<std::vector<HelpIndexRecord>> read_help_index(std::FILE* file);

struct HelpChoice {
    int row = 0;     // window row (the page's line counter)
    int column = 0;  // window column where its text starts
    std::string text;
};

// One text line as shown, its "^" resolved; its choices are added to `choices`.
std::string resolve_help_line(std::string_view line, int row, std::vector<HelpChoice>& choices);

struct HelpPage {
    std::vector<std::string> lines;   // as shown; those past the window's rows are not kept
    std::vector<HelpChoice> choices;  // in order of appearance, only those inside the window
    bool last = true;                 // ended by "*E" or the end of the file, not by "*P"
};

// Reads the page that starts at the file's position; the file is left after
// the line that ended it.
HelpPage read_help_page(std::FILE* file);

// Positions the file at the start of page `page` (from 0) of the category
// that starts at `category_start`, or of its last page when it has fewer;
// gives the number of the page reached. A page of 0 or less is the first.
int seek_help_page(std::FILE* file, std::uint32_t category_start, int page);

// Moves the file to a category position; false when the system refuses.
bool seek_help_position(std::FILE* file, std::uint32_t position);

}  // namespace navora
