// Fuzz entry point: any bytes, read as a help file from memory: the index by
// number and by name, then every page of what was found, and page seeking.
#include <cstdint>
#include <cstdio>

#include "shell/help_file.h"

namespace {

void read_category(std::FILE* stream, std::uint32_t start) {
    navora::seek_help_position(stream, start);
    // A page is read to its end at most once per call, so a category of any
    // length ends with the data; the page count is bounded the same way.
    for (int pages = 0; pages < 64; ++pages) {
        navora::HelpPage page = navora::read_help_page(stream);
        if (page.lines.size() > static_cast<std::size_t>(navora::HELP_PAGE_ROWS)) __builtin_trap();
        for (const navora::HelpChoice& choice : page.choices) {
            if (choice.row >= navora::HELP_PAGE_ROWS || choice.text.empty() ||
                choice.column + static_cast<int>(choice.text.size()) > navora::HELP_PAGE_COLUMNS) {
                __builtin_trap();
            }
            navora::look_up_help(stream, std::string_view(choice.text));
        }
        if (page.last) break;
    }
    int reached = navora::seek_help_page(stream, start, 5);
    if (reached < 0 || reached > 5) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!stream) return 0;
    if (auto index = navora::read_help_index(stream)) {
        std::size_t tried = 0;
        for (const navora::HelpIndexRecord& record : *index) {
            if (++tried > 8) break;
            auto by_number = navora::look_up_help(stream, record.number);
            auto by_name = navora::look_up_help(stream, std::string_view(record.name));
            if (!by_number || !by_name) __builtin_trap();  // what the index lists can be found
            read_category(stream, by_number->position);
        }
    }
    std::fclose(stream);
    return 0;
}
