// Compiles the readable help texts of data/help.txt into the help file
// NAVORA.HLP: the "*I" line, the index of 36-byte records, then the texts.
//
//   make_help SOURCE OUTPUT [--require LIST | --require-shell]
//
// LIST names the categories that must be there, as "1,3-8,44"; --require-shell
// requires every category that the shell's menus and windows set. Every
// mistake in the source is reported with its line, and nothing is written.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compiled_file.h"
#include "shell/help_categories.h"
#include "shell/help_file.h"

namespace {

using navora::HELP_INDEX_END;
using navora::HELP_INDEX_RECORD_SIZE;
using navora::HELP_NAME_SIZE;
using navora::HELP_PAGE_COLUMNS;
using navora::HELP_PAGE_ROWS;

struct SourceError {
    int line;
    std::string message;
};

[[noreturn]] void fail(int line, const std::string& message) { throw SourceError{line, message}; }

struct SourceLine {
    int number;  // in the source, for messages
    std::string text;
};

struct Topic {
    int line;  // of its @topic
    std::uint16_t number;
    std::string name;
    std::vector<std::vector<SourceLine>> pages;
};

// Uppercases ASCII letters only, so that names and choices compare without case: "Files" and
// "FILES" are the same name.
std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return text;
}

// Strips spaces and tabs at both ends; a line of blanks alone gives the empty string.
std::string trim(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

long parse_number(const std::string& text, int line) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6) {
        fail(line, "\"" + text + "\" is not a category number");
    }
    return std::stol(text);
}

// "@topic NUMBER NAME", "@page", comments (#) and text lines.
std::vector<Topic> read_source(std::istream& in) {
    std::vector<Topic> topics;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        // Dropping a final carriage return lets a source with CRLF line ends read like one with
        // LF.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        // Only a "#" in the first column makes a comment; an indented "#" is help text.
        if (!text.empty() && text[0] == '#') continue;
        // rfind at position 0 is a prefix test. The first word after "@topic" is the number, and
        // the trimmed rest of the line is the name, so a name may hold spaces.
        if (text.rfind("@topic", 0) == 0) {
            std::istringstream words(text.substr(6));
            std::string number;
            words >> number;
            std::string name;
            std::getline(words, name);
            name = trim(name);
            long value = parse_number(number, line);
            if (value < 1 || value > 65535) fail(line, "category numbers run from 1 to 65535");
            if (name.empty()) fail(line, "a topic needs a name");
            // The name must stay shorter than HELP_NAME_SIZE because compile pads it with zeros to
            // exactly that size, which leaves at least one zero after it in the index record.
            if (name.size() >= HELP_NAME_SIZE) fail(line, "a name has at most 29 characters");
            // A choice is matched against the topic names by the text between its carets, so no
            // choice could name a topic whose name held a caret.
            if (name.find('^') != std::string::npos) fail(line, "a name cannot hold \"^\"");
            // The `{{}}` gives the topic one empty page, so text after @topic lands on page 0 and
            // each @page adds another.
            topics.push_back(Topic{line, static_cast<std::uint16_t>(value), name, {{}}});
            continue;
        }
        if (text == "@page") {
            if (topics.empty()) fail(line, "@page before the first @topic");
            topics.back().pages.emplace_back();
            continue;
        }
        // Any other line that starts with "@" is refused, "@page " with a trailing blank included.
        if (!text.empty() && text[0] == '@') fail(line, "unknown directive " + text);
        if (topics.empty()) {
            // Blank lines before the first @topic are passed over; any other text there is an
            // error.
            if (trim(text).empty()) continue;
            fail(line, "text before the first @topic");
        }
        // Reading bytes as unsigned char makes bytes of 128 and up compare above 126, so they are
        // refused rather than going negative.
        for (unsigned char c : text) {
            if (c == '\t') fail(line, "a tab: write spaces, so the columns are the ones shown");
            if (c < 32 || c > 126) fail(line, "only printable ASCII characters can be shown");
        }
        // Trailing blanks show nothing; dropping them keeps widths honest.
        std::size_t end = text.find_last_not_of(' ');
        // A line of spaces alone has no non-space character, so it is emptied and kept as a blank
        // line; check later drops only the blank lines that end a page.
        text.erase(end == std::string::npos ? 0 : end + 1);
        topics.back().pages.back().push_back(SourceLine{line, text});
    }
    return topics;
}

// The single carets of a line alternate opening and closing choices.
bool choices_closed(const std::string& text) {
    // A "^^" pair is an escaped caret and is skipped whole. In "see ^Files^ a^^b" the state
    // toggles twice and ends closed; in "^a" it is left open.
    bool open = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '^') continue;
        if (i + 1 < text.size() && text[i + 1] == '^') {
            ++i;
            continue;
        }
        open = !open;
    }
    return !open;
}

// Duplicates are checked over all topics first, so `names` is complete before any choice is looked
// up: a choice may name a topic defined further down.
void check(std::vector<Topic>& topics, const std::set<long>& required) {
    std::map<std::uint16_t, int> numbers;
    std::map<std::string, int> names;
    for (const Topic& topic : topics) {
        // emplace fails on a repeated key, and the map then still holds the line of the first
        // definition for the message.
        if (!numbers.emplace(topic.number, topic.line).second) {
            fail(topic.line, "category " + std::to_string(topic.number) + " is already defined at line " +
                                 std::to_string(numbers[topic.number]));
        }
        if (!names.emplace(upper(topic.name), topic.line).second) {
            fail(topic.line, "the name \"" + topic.name + "\" is already used at line " +
                                 std::to_string(names[upper(topic.name)]));
        }
    }
    for (Topic& topic : topics) {
        for (auto& page : topic.pages) {
            // Blank lines that end a page (the space between topics) are not shown.
            while (!page.empty() && page.back().text.empty()) page.pop_back();
            if (page.empty()) fail(topic.line, "topic " + std::to_string(topic.number) + " has an empty page");
            if (page.size() > static_cast<std::size_t>(HELP_PAGE_ROWS)) {
                // page[HELP_PAGE_ROWS] is the first line past the limit, so the error points at
                // it.
                fail(page[HELP_PAGE_ROWS].number, "a page has at most " + std::to_string(HELP_PAGE_ROWS) +
                                                      " lines (topic " + std::to_string(topic.number) + ")");
            }
            for (const SourceLine& line : page) {
                // A lone "*" is allowed; "*" with anything after it is refused, because the
                // compiled texts use such lines (*P, *E) as marks.
                if (line.text.size() >= 2 && line.text[0] == '*') {
                    fail(line.number, "a line starting with \"*\" would be read as a mark");
                }
                // The reader takes at most 79 characters at a time: a longer
                // line would come apart, whatever its carets hide.
                if (line.text.size() > navora::HELP_LINE_LIMIT) {
                    fail(line.number, "the line has " + std::to_string(line.text.size()) +
                                          " characters; at most " + std::to_string(navora::HELP_LINE_LIMIT) +
                                          " are read as one line");
                }
                if (!choices_closed(line.text)) fail(line.number, "a \"^\" without its partner (write ^^ for one ^)");
                std::vector<navora::HelpChoice> choices;
                // `shown` is the line as it is displayed once its carets are resolved. Its width
                // is measured against the window, and `choices` collects the choice texts for the
                // lookups below.
                std::string shown = navora::resolve_help_line(line.text, 0, choices);
                if (shown.size() > static_cast<std::size_t>(HELP_PAGE_COLUMNS)) {
                    fail(line.number, "the line shows " + std::to_string(shown.size()) + " columns; the window has " +
                                          std::to_string(HELP_PAGE_COLUMNS));
                }
                for (const auto& choice : choices) {
                    if (!names.count(upper(choice.text))) {
                        fail(line.number, "the choice ^" + choice.text + "^ names no topic");
                    }
                }
            }
        }
    }
    for (long number : required) {
        if (!numbers.count(static_cast<std::uint16_t>(number))) {
            fail(0, "category " + std::to_string(number) + " is required but has no topic");
        }
    }
}

// Turns "1,3-8,44" into {1,3,4,5,6,7,8,44}. A reversed range such as "8-3" adds nothing, while an
// empty item ("1,,2") or an open range ("3-") fails in parse_number.
std::set<long> parse_required(const std::string& list) {
    std::set<long> numbers;
    std::istringstream items(list);
    std::string item;
    while (std::getline(items, item, ',')) {
        std::size_t dash = item.find('-');
        long first = parse_number(item.substr(0, dash), 0);
        long last = dash == std::string::npos ? first : parse_number(item.substr(dash + 1), 0);
        for (long n = first; n <= last; ++n) numbers.insert(n);
    }
    return numbers;
}

// Writes the lowest byte first: 0x1234 in 2 bytes gives 0x34, 0x12.
void put_le(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string compile(const std::vector<Topic>& topics) {
    const std::string first_line = "*I Navora help file\n";
    std::vector<std::string> texts;
    for (const Topic& topic : topics) {
        std::string text;
        for (std::size_t p = 0; p < topic.pages.size(); ++p) {
            // Pages are separated by "*P" lines, and each text ends with "*E".
            if (p > 0) text += "*P\n";
            for (const SourceLine& line : topic.pages[p]) text += line.text + "\n";
        }
        texts.push_back(text + "*E\n");
    }
    // The first text starts after the first line and one record for each topic, plus the end
    // record. With two topics that is 20 + 3 * 36 = 128.
    std::uint64_t position = first_line.size() + (topics.size() + 1) * HELP_INDEX_RECORD_SIZE;
    std::string out = first_line;
    for (std::size_t i = 0; i < topics.size(); ++i) {
        put_le(out, topics[i].number, 2);
        std::string name = topics[i].name;
        name.resize(HELP_NAME_SIZE, '\0');
        out += name;
        // A position must stay below HELP_INDEX_END, the value that the end record holds in the
        // place of a position.
        if (position >= HELP_INDEX_END) fail(0, "the help texts do not fit a 32-bit position");
        put_le(out, static_cast<std::uint32_t>(position), 4);
        position += texts[i].size();
    }
    // The end record is 32 zero bytes where a number and name would be, followed by
    // HELP_INDEX_END.
    out += std::string(32, '\0');
    put_le(out, HELP_INDEX_END, 4);
    for (const std::string& text : texts) out += text;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // The accepted forms are 3 arguments; 5 arguments with "--require LIST"; and 4 arguments with
    // "--require-shell".
    bool require_list = argc == 5 && std::string(argv[3]) == "--require";
    bool require_shell = argc == 4 && std::string(argv[3]) == "--require-shell";
    if (argc != 3 && !require_list && !require_shell) {
        std::cerr << "usage: make_help SOURCE OUTPUT [--require LIST | --require-shell]\n";
        return 2;
    }
    // Binary mode keeps carriage returns in the text, and read_source removes them itself.
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    std::string compiled;
    try {
        // The list is parsed inside the try, so a bad LIST is reported as "SOURCE:0: ...".
        std::set<long> required = require_list ? parse_required(argv[4]) : std::set<long>{};
        if (require_shell) {
            required.insert(std::begin(navora::help::SHELL_CATEGORIES), std::end(navora::help::SHELL_CATEGORIES));
        }
        std::vector<Topic> topics = read_source(in);
        check(topics, required);
        compiled = compile(topics);
    } catch (const SourceError& error) {
        std::cerr << argv[1] << ":" << error.line << ": " << error.message << "\n";
        return 1;
    }
    // The file is written only after every check has passed.
    return navora::tools::write_compiled_file(argv[2], compiled);
}
