/*
 * Runs the display operations on top of the slide drawing in drawing.cpp. Each opens its slide or
 * library first and only then the graphics screen, so a missing file fails on the text screen.
 * Each then draws through draw_slide, waits for a time or a key, and closes the graphics screen on
 * a normal end. A failure from drawing or printing is returned at once, because those calls close
 * the screen themselves. play_slideshow only reads its script and hands each line's words to the
 * caller's `run_line`.
 */
#include "display/display_ops.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "display/graphics_start.h"
#include "library/catalog.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "print/print_screen.h"
#include "screen/graphics.h"

namespace navora {

namespace {

// A time operand: whole seconds in decimal; text that is not a number, and a
// negative number, mean no time.
long seconds_of(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    // strtoll stops at the first non-digit, so "5x" gives 5, "abc" gives 0 (nothing consumed) and
    // "-5" gives 0. An underflow gives a negative value and also lands here.
    if (end == text.c_str() || value <= 0) return 0;
    // An overflow sets ERANGE with the largest value; both that and any huge number are capped.
    if (errno == ERANGE || value > 100000000LL) value = 100000000LL;  // about three years
    return static_cast<long>(value);
}

// Any length of time: a long wait is not folded into 16 bits.
void wait_seconds(long seconds) { wait_milliseconds(seconds * 1000L); }

bool seek_to(std::FILE* stream, std::uint32_t offset) {
    return std::fseek(stream, static_cast<long>(offset), SEEK_SET) == 0;
}

}  // namespace

Result<Outcome> show_slide(const ShowRequest& request, const Options& options, DisplayState& state) {
    Result<OpenedSlide> slide = open_slide_source(request.source);
    if (!slide) return slide.error();
    if (auto opened = open_graphics(options); !opened) return opened;
    Result<Outcome> drawn =
        draw_slide(slide->file.get(), request.zoom, slide_title(slide->name, request.titles), options, state);
    if (!drawn) return drawn;
    // The slide's file is closed before the wait, which can be long.
    slide->file.reset();

    long seconds = seconds_of(request.time);
    bool print = request.print || options.print_after_display;
    // Without a time the show waits for a key, and only '*' adds a print. Output ("print") never
    // waits for a key; with no time it waits zero seconds.
    if (seconds == 0 && !request.print) {
        if (bios_read_key() == '*') print = true;
    } else {
        wait_seconds(seconds);
    }
    if (print) {
        // A print that fails or ends other than Done has already closed the screen, so the show
        // ends here with that result.
        if (auto printed = print_screen(options); !printed || *printed != Outcome::Done) return printed;
    }
    close_graph();
    return Outcome::Done;
}

Result<Outcome> flip_library(const FlipRequest& request, const Options& options, Interaction& ui, DisplayState& state) {
    long seconds = seconds_of(request.time);
    const std::string path = force_extension(request.library, ".SLB");
    Result<FilePtr> library = open_library(path);
    if (!library) return library.error();
    std::FILE* stream = library->get();
    ui.status("Reading library catalog...");
    // The count bounds `p`: End jumps to n, and Return to n + 1 ends the browse.
    std::optional<long> counted = catalog_count(stream);
    if (!counted) return fail(DAMAGED_LIBRARY, path);
    long n = *counted;
    CatalogEntry entry{};
    // An empty or unreadable catalog leaves the end entry, so the loop never runs.
    if (n == 0 || !catalog_read_entry_at(stream, 1, entry)) entry = CatalogEntry{};
    if (auto opened = open_graphics(options); !opened) return opened;

    // `p` is the shown entry's number, from 1; it goes into the title, e.g. "(3)".
    long p = 1;
    bool redraw = true;
    while (!is_end_entry(entry)) {
        // Each round seeks to the entry's slide, even when nothing is redrawn.
        if (!seek_to(stream, entry.offset)) {
            close_graph();
            return fail(DAMAGED_LIBRARY, path);
        }
        if (redraw) {
            clear_device();
            std::string title = entry_name(entry);
            if (request.titles == TitleForm::Shell) title = base_name(path) + ":" + title;
            title += "(" + std::to_string(p) + ")";
            if (auto drawn = draw_slide(stream, "", SlideTitle{title, title}, options, state); !drawn) return drawn;
        }
        // A timed flip steps forward one slide per period and ends after the last.
        if (seconds > 0) {
            wait_seconds(seconds);
            ++p;
        } else {
            int key = bios_read_key();
            redraw = true;
            switch (key) {
                case KEY_DOWN: p = std::max(p - 1, 1L); break;
                case KEY_PGUP: p = std::min(p + 10, n); break;
                case KEY_PGDN: p = std::max(p - 10, 1L); break;
                case KEY_HOME: p = 1; break;
                case KEY_END: p = n; break;
                case KEY_RETURN: p = n + 1; break;
                case '*':
                    // Printing and help leave the slide on screen, so the same entry is not drawn
                    // again.
                    redraw = false;
                    if (auto printed = print_screen(options); !printed || *printed != Outcome::Done) return printed;
                    break;
                case KEY_F1:
                    redraw = false;
                    show_help_overlay(Help::Browsing, state.mouse_present);
                    break;
                // Forward moves stop at the last slide rather than ending the browse.
                default: p = std::min(p + 1, n); break;  // Up and every other key
            }
        }
        // Past the last entry lies the end entry, which ends the browse.
        if (p > n || !catalog_read_entry_at(stream, p, entry)) entry = CatalogEntry{};
    }
    if (options.print_after_display) {
        // The end-of-display print here goes to the port directly, not through print_screen and
        // the saved printer record.
        if (auto dumped = dump_screen_epson(options.lpt_port); !dumped) return dumped;
    }
    library->reset();
    close_graph();
    return Outcome::Done;
}

Result<Outcome> quad_view(const QuadRequest& request, const Options& options, DisplayState& state) {
    int k = 0;
    for (const std::string& operand : request.slides) {
        std::string path = force_extension(operand, ".SLD");
        FilePtr file = dos_open_read(path);
        if (!file) {
            if (k > 0) close_graph();
            return fail(CANT_OPEN_SLIDE, path);
        }
        if (++k == 1) {
            if (auto opened = open_graphics(options); !opened) return opened;
        }
        // The k-th slide gets zoom mode "1" to "4", its quarter of the screen.
        const char zoom[2] = {static_cast<char>('0' + k), '\0'};
        Result<Outcome> drawn = draw_slide(file.get(), zoom, slide_title(operand, TitleForm::CommandLine), options, state);
        if (!drawn) return drawn;
    }
    long seconds = seconds_of(request.time);
    if (seconds > 0) wait_seconds(seconds);
    else bios_read_key();
    close_graph();
    return Outcome::Done;
}

Result<Outcome> play_slideshow(const SlideshowRequest& request, const SlideshowLine& run_line) {
    const std::string path = force_extension(request.script, ".SHW");
    FilePtr script = dos_open_read(path);
    if (!script) return fail(CANT_OPEN_SLIDESHOW, path);
    constexpr int LINE_BUFFER = 120;  // at most 119 characters of a line at a time
    char line[LINE_BUFFER];
    for (;;) {
        // fgets reads at most 119 characters, so a longer line arrives as several pieces, each run
        // as a line of its own.
        if (!std::fgets(line, LINE_BUFFER, script.get())) {
            // The end of the script: round again from its first line. A script
            // without a single line would go round for ever doing nothing.
            std::rewind(script.get());
            if (!std::fgets(line, LINE_BUFFER, script.get())) return fail(EMPTY_SLIDESHOW, path);
        }
        std::string text = line;
        if (text.size() == LINE_BUFFER - 1 && text.back() != '\n') {
            // A line of exactly 119 characters: its line end belongs to it, not
            // to an empty line after it.
            int next = std::fgetc(script.get());
            if (next == '\r') next = std::fgetc(script.get());
            // Any other character is put back; it starts the next piece of a longer line.
            if (next != '\n' && next != EOF) std::ungetc(next, script.get());
        }

        std::vector<std::string> words;
        std::size_t i = 0;
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        // Only the first six words are kept; anything after them is ignored. A blank line gives no
        // words and is still passed on.
        while (i < text.size() && words.size() < 6) {
            while (i < text.size() && blank(text[i])) ++i;
            std::size_t start = i;
            while (i < text.size() && !blank(text[i])) ++i;
            if (start == i) break;
            words.push_back(text.substr(start, i - start));
        }
        Result<Outcome> ran = run_line(words);
        // Any result but Done (a failure, or Declined) ends the show with that result.
        if (!ran || *ran != Outcome::Done) return ran;
    }
}

}  // namespace navora
