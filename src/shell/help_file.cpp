#include "shell/help_file.h"

#include <cstring>

#include "core/byte_order.h"

namespace navora {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool begins_with_mark(std::string_view line, char mark) {
    return line.size() >= 2 && line[0] == '*' && upper(line[1]) == mark;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

// Goes to the start of the index: false when the file does not begin with "*I".
bool at_index(std::FILE* file) {
    std::rewind(file);
    std::string first;
    return read_help_line(file, first) && begins_with_mark(first, 'I');
}

// Reads the index from the file's position record by record and gives the
// first one that `matches` accepts. The index ends at the end record, at the
// end of the file, or at a record cut short by it.
template <typename Matches>
std::optional<HelpIndexRecord> scan_index(std::FILE* file, Matches matches) {
    std::uint8_t bytes[HELP_INDEX_RECORD_SIZE];
    while (std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes) {
        HelpIndexRecord record;
        record.position = read_le32(bytes + 32);
        if (record.position == HELP_INDEX_END) break;
        record.number = read_le16(bytes);
        const char* name = reinterpret_cast<const char*>(bytes + 2);
        record.name.assign(name, strnlen(name, HELP_NAME_SIZE));  // a name filling its field has no zero
        if (matches(record)) return record;
    }
    return std::nullopt;
}

}  // namespace

bool read_help_line(std::FILE* file, std::string& line) {
    line.clear();
    int c = 0;
    while (line.size() < HELP_LINE_LIMIT && (c = std::getc(file)) != EOF && c != '\n') {
        line += static_cast<char>(c);
    }
    if (line.size() == HELP_LINE_LIMIT) {
        // A line of exactly the limit still takes its own line end.
        c = std::getc(file);
        if (c != '\n' && c != EOF) std::ungetc(c, file);
    } else if (c == EOF && line.empty()) {
        return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool is_page_end(std::string_view line) { return begins_with_mark(line, 'P'); }
bool is_category_end(std::string_view line) { return begins_with_mark(line, 'E'); }

std::optional<HelpIndexRecord> look_up_help(std::FILE* file, std::uint16_t number) {
    if (!at_index(file)) return std::nullopt;
    return scan_index(file, [number](const HelpIndexRecord& record) { return record.number == number; });
}

std::optional<HelpIndexRecord> look_up_help(std::FILE* file, std::string_view name) {
    if (!at_index(file)) return std::nullopt;
    return scan_index(file, [name](const HelpIndexRecord& record) { return same_ignoring_case(record.name, name); });
}

std::optional<std::vector<HelpIndexRecord>> read_help_index(std::FILE* file) {
    if (!at_index(file)) return std::nullopt;
    std::vector<HelpIndexRecord> records;
    scan_index(file, [&records](const HelpIndexRecord& record) {
        records.push_back(record);
        return false;
    });
    return records;
}

std::string resolve_help_line(std::string_view line, int row, std::vector<HelpChoice>& choices) {
    std::string shown;
    int column = 0;
    bool choice_open = false;
    std::size_t at = 0;
    for (;;) {
        std::size_t caret = line.find('^', at);
        if (caret == std::string_view::npos) break;
        if (caret + 1 < line.size() && line[caret + 1] == '^') {
            // "^^": the text up to and including one "^", then go on after the pair.
            shown.append(line.substr(at, caret + 1 - at));
            column += static_cast<int>(caret + 1 - at);
            at = caret + 2;
            continue;
        }
        std::string_view text = line.substr(at, caret - at);
        int text_column = column;
        shown.append(text);
        column += static_cast<int>(text.size());
        if (choice_open && !text.empty()) choices.push_back(HelpChoice{row, text_column, std::string(text)});
        choice_open = !choice_open;
        at = caret + 1;
    }
    shown.append(line.substr(at));
    return shown;
}

HelpPage read_help_page(std::FILE* file) {
    HelpPage page;
    std::string line;
    std::vector<HelpChoice> choices;
    int row = 0;
    while (read_help_line(file, line)) {
        if (is_page_end(line)) {
            page.last = false;
            break;
        }
        if (is_category_end(line)) break;
        // Rows past the window are read (to find the page's end) but not kept.
        if (row < HELP_PAGE_ROWS) {
            choices.clear();
            page.lines.push_back(resolve_help_line(line, row, choices));
            for (HelpChoice& choice : choices) {
                if (choice.column + static_cast<int>(choice.text.size()) <= HELP_PAGE_COLUMNS) {
                    page.choices.push_back(std::move(choice));
                }
            }
        }
        ++row;
    }
    return page;
}

bool seek_help_position(std::FILE* file, std::uint32_t position) {
    if (std::fseek(file, static_cast<long>(position), SEEK_SET) == 0) return true;
    // A position the stream refuses reads as the end of the file, not as
    // whatever the file held where it stood before.
    std::fseek(file, 0, SEEK_END);
    std::clearerr(file);
    return false;
}

int seek_help_page(std::FILE* file, std::uint32_t category_start, int page) {
    seek_help_position(file, category_start);
    int reached = 0;
    long last_page_start = static_cast<long>(category_start);
    std::string line;
    while (reached < page) {
        if (!read_help_line(file, line) || is_category_end(line)) {
            seek_help_position(file, static_cast<std::uint32_t>(last_page_start));
            break;
        }
        if (is_page_end(line)) {
            ++reached;
            last_page_start = std::ftell(file);
        }
    }
    return reached;
}

}  // namespace navora
