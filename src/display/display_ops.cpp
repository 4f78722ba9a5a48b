#include "display/display_ops.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/graphics_start.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/command_state.h"
#include "core/settings.h"
#include "library/catalog.h"
#include "platform/dos_files.h"
#include "screen/graphics.h"
#include "platform/keyboard.h"
#include "print/print_screen.h"
#include "slide/renderer.h"
#include "platform/text_case.h"

namespace navora {

namespace {

// A time operand: whole seconds in decimal; text that is not a number, and a
// negative number, mean no time.
long seconds_of(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || value <= 0) return 0;
    if (errno == ERANGE || value > 100000000LL) value = 100000000LL;  // about three years
    return static_cast<long>(value);
}

// Any length of time: a long wait is not folded into 16 bits.
void wait_seconds(long seconds) { wait_milliseconds(seconds * 1000L); }

bool seek_to(std::FILE* stream, std::uint32_t offset) {
    return std::fseek(stream, static_cast<long>(offset), SEEK_SET) == 0;
}

// Opens the library of slot 2 and positions it at the entry of slot 3; false
// when that was reported.
bool open_entry(FilePtr& library, std::string& title) {
    library = open_library(slot(2));
    if (!library) return false;
    switch (catalog_find(library.get(), slot(3))) {
        case CatalogResult::Found: break;
        case CatalogResult::NotFound: report_error(ENTRY_TO_VIEW_MISSING); return false;
        case CatalogResult::Damaged: report_error(DAMAGED_LIBRARY, library_path); return false;
    }
    if (!seek_to(library.get(), current_entry.offset)) {
        report_error(DAMAGED_LIBRARY, library_path);
        return false;
    }
    title = entry_name(current_entry);
    return true;
}

}  // namespace

bool print_shown_screen() {
    Result<Outcome> printed = print_graphics_screen(
        {program_settings.printer, lpt_port, page_orientation != 0, program_settings.normal_color});
    if (!printed) report_error(printed.error().code, printed.error().value);
    return printed.has_value();
}

void show_slide() {
    char option = command_option();
    bool from_library = option == 'V' || entry_mode;
    FilePtr file;
    std::string title, zoom;
    int time_slot;
    if (from_library) {
        if (!argument_count_in(4, 7)) return;
        if (!open_entry(file, title)) return;
        zoom = slot(5);
        time_slot = 4;
    } else {
        if (!argument_count_in(3, 6)) return;
        if (argument_count <= 4) slot(4).clear();  // no zoom left over from earlier slots
        title = base_name(slot(2));
        slide_path = force_extension(slot(2), ".SLD");
        file = dos_open_read(slide_path);
        if (!file) {
            report_error(CANT_OPEN_SLIDE);
            return;
        }
        zoom = option == 'O' ? slot(3) : slot(4);
        time_slot = 3;
    }
    if (!open_graphics()) return;
    if (!render_slide(file.get(), zoom, title, 1)) return;
    file.reset();

    long seconds = argument_count > time_slot ? seconds_of(slot(time_slot)) : 0;
    if (seconds == 0 && option != 'O') {
        int key = read_key();
        if (key == '*' || print_after_display) {
            if (!print_shown_screen()) return;
        }
    } else {
        wait_seconds(seconds);
        if (option == 'O' || print_after_display) {
            if (!print_shown_screen()) return;
        }
    }
    close_graph();
}

void flip_library() {
    if (!argument_count_in(3, 4)) return;
    long seconds = argument_count == 4 ? seconds_of(slot(3)) : 0;
    FilePtr library = open_library(slot(2));
    if (!library) return;
    show_status("Reading library catalog...");
    std::optional<long> counted = catalog_count(library.get());
    if (!counted) {
        report_error(DAMAGED_LIBRARY, library_path);
        return;
    }
    long n = *counted;
    if (n == 0 || !catalog_read_entry_at(library.get(), 1)) set_current_entry("", 0);
    if (!open_graphics()) return;

    long p = 1;
    bool redraw = true;
    while (!is_end_entry(current_entry)) {
        if (!seek_to(library.get(), current_entry.offset)) {
            close_graph();
            report_error(DAMAGED_LIBRARY, library_path);
            return;
        }
        if (redraw) {
            clear_device();
            std::string title = entry_name(current_entry);
            if (menu_mode) title = base_name(library_path) + ":" + title;
            title += "(" + std::to_string(p) + ")";
            if (!render_slide(library.get(), slot(4), title, 0)) return;
        }
        if (seconds > 0) {
            wait_seconds(seconds);
            ++p;
        } else {
            int key = read_key();
            redraw = true;
            switch (key) {
                case KEY_DOWN: p = std::max(p - 1, 1L); break;
                case KEY_PGUP: p = std::min(p + 10, n); break;
                case KEY_PGDN: p = std::max(p - 10, 1L); break;
                case KEY_HOME: p = 1; break;
                case KEY_END: p = n; break;
                case KEY_RETURN: p = n + 1; break;
                case '*':
                    redraw = false;
                    if (!print_shown_screen()) return;
                    break;
                case KEY_F1:
                    redraw = false;
                    show_help_overlay(HELP_BROWSING);
                    break;
                default: p = std::min(p + 1, n); break;  // Up and every other key
            }
        }
        // Past the last entry lies the end entry, which ends the browse.
        if (p > n || !catalog_read_entry_at(library.get(), p)) set_current_entry("", 0);
    }
    if (print_after_display) {
        Result<Outcome> dumped = dump_screen_epson(lpt_port);
        if (!dumped) report_error(dumped.error().code, dumped.error().value);
    }
    library.reset();
    close_graph();
}

void quad_view() {
    if (!argument_count_in(4, 7)) return;
    for (int k = 1; k <= argument_count - 3; ++k) {
        const std::string& operand = slot(2 + k);
        slide_path = force_extension(operand, ".SLD");
        FilePtr file = dos_open_read(slide_path);
        if (!file) {
            if (k > 1) close_graph();
            report_error(CANT_OPEN_SLIDE);
            return;
        }
        if (k == 1 && !open_graphics()) return;
        const char zoom[2] = {static_cast<char>('0' + k), '\0'};
        if (!render_slide(file.get(), zoom, operand, 1)) return;
    }
    long seconds = seconds_of(slot(2));
    if (seconds > 0) wait_seconds(seconds);
    else read_key();
    close_graph();
}

void play_slideshow(void (*run_line)()) {
    if (!argument_count_in(3, 3)) return;
    slideshow_path = force_extension(slot(2), ".SHW");
    FilePtr script = dos_open_read(slideshow_path);
    if (!script) {
        report_error(CANT_OPEN_SLIDESHOW);
        return;
    }
    constexpr int LINE_BUFFER = 120;  // at most 119 characters of a line at a time
    char line[LINE_BUFFER];
    for (;;) {
        if (!std::fgets(line, LINE_BUFFER, script.get())) {
            // The end of the script: round again from its first line. A script
            // without a single line would go round for ever doing nothing.
            std::rewind(script.get());
            if (!std::fgets(line, LINE_BUFFER, script.get())) {
                report_error(EMPTY_SLIDESHOW);
                return;
            }
        }
        std::string text = line;
        if (text.size() == LINE_BUFFER - 1 && text.back() != '\n') {
            // A line of exactly 119 characters: its line end belongs to it, not
            // to an empty line after it.
            int next = std::fgetc(script.get());
            if (next == '\r') next = std::fgetc(script.get());
            if (next != '\n' && next != EOF) std::ungetc(next, script.get());
        }

        for (int i = 1; i <= 7; ++i) slot(i).clear();
        int words = 0;
        std::size_t i = 0;
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        while (i < text.size() && words < 6) {
            while (i < text.size() && blank(text[i])) ++i;
            std::size_t start = i;
            while (i < text.size() && !blank(text[i])) ++i;
            if (start == i) break;
            slot(++words) = text.substr(start, i - start);
        }
        argument_count = static_cast<std::int16_t>(words > 0 ? words + 1 : 0);
        for (int k = 1; k < argument_count; ++k) {
            slot(k) = upper_ascii(slot(k));
        }
        run_line();
    }
}

}  // namespace navora
