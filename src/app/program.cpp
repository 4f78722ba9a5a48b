#include "app/program.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <unistd.h>

#include "convert/converters.h"
#include "display/display_ops.h"
#include "core/banner.h"
#include "core/errors.h"
#include "platform/files.h"
#include "core/interaction.h"
#include "core/settings.h"
#include "app/long_options.h"
#include "app/option_table.h"
#include "app/export_command.h"
#include "library/library_ops.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "shell/shell.h"
#include "platform/text_case.h"

namespace navora {

Command parse_command(const std::vector<std::string>& words) {
    Command command;
    for (const std::string& word : words) command.words.push_back(upper_ascii(word));
    if (command.words.size() < 2) return command;
    std::string& option = command.words[1];
    // A word that begins with "--" is never an option letter and modifiers (a
    // slideshow line "--HELP FILE" would otherwise convert FILE): it stays
    // whole, and is refused as an invalid option.
    if (is_long_word(option)) return command;
    if (option.size() > 1) command.options = options_of_modifiers(std::string_view(option).substr(1));
    option.resize(std::min<std::size_t>(option.size(), 1));
    return command;
}

namespace {

Failure wrong_count() { return fail(WRONG_ARGUMENT_COUNT); }

// The words from `first` to the last.
std::vector<std::string> words_from(const Command& command, int first) {
    return {command.words.begin() + std::min(first, command.count()), command.words.end()};
}

// Extraction on the command line writes beside the program.
ExtractRequest extraction(const Command& command, bool every) {
    return {.library = command.word(2),
            .entry = command.word(3),
            .every = every,
            .directory = directory_part(command.word(0))};
}

// An entry not extracted because its file was kept is no reason to stop.
Result<Outcome> run_extract(const Command& command, bool every, Interaction& ui) {
    if (command.count() != (every ? 3 : 4)) return wrong_count();
    Result<Outcome> extracted = extract_entries(extraction(command, every), ui);
    if (extracted && *extracted == Outcome::Declined) return Outcome::Done;
    return extracted;
}

// Remove with one argument too many extracts before the delete step refuses the count.
Result<Outcome> run_remove(const Command& command, Interaction& ui) {
    if (command.count() < 4) return wrong_count();
    if (command.count() == 4) {
        return remove_entry({command.word(2), command.word(3), directory_part(command.word(0))}, ui);
    }
    Result<Outcome> extracted = extract_entries(extraction(command, false), ui);
    if (!extracted) return extracted;
    return wrong_count();
}

// The converter letters: one operand, the slide, which also names the output.
Result<Outcome> run_convert(const Command& command, Interaction& ui) {
    if (command.count() != 3) return wrong_count();
    const std::string& slide = command.words[2];
    switch (command.letter()) {
        case 'C': return write_dxf({slide, slide}, command.options, ui);
        case 'H': return write_hpgl({slide, slide}, command.options, ui);
        default: return convert_slide_format({slide, command.letter() == '+' ? SlideForm::New : SlideForm::Old}, ui);
    }
}

Result<Outcome> run_show(const Command& command, DisplayState& display) {
    const char letter = command.letter();
    ShowRequest request;
    request.print = letter == 'O';
    if (letter == 'V') {
        if (command.count() < 4 || command.count() > 7) return wrong_count();
        request.source = {command.word(2), command.word(3)};
        request.time = command.word(4);
        request.zoom = command.word(5);
    } else {
        if (command.count() < 3 || command.count() > 6) return wrong_count();
        request.source = {command.word(2), std::nullopt};
        request.time = command.word(3);
        // The zoom of an output is its time as well.
        request.zoom = letter == 'O' ? command.word(3) : command.word(4);
    }
    return show_slide(request, command.options, display);
}

Result<Outcome> run_quad(const Command& command, DisplayState& display) {
    if (command.count() < 4 || command.count() > 7) return wrong_count();
    return quad_view({command.word(2), words_from(command, 3)}, command.options, display);
}

// The operation of the command's option letter on its operands; the
// operand counts are the command line's to check. `display` is what the
// displays of this run share.
Result<Outcome> run_option(const Command& command, DisplayState& display) {
    if (command.count() > 1 && is_long_word(command.words[1])) return fail(INVALID_OPTION, command.words[1]);
    ConsoleInteraction ui;
    const int count = command.count();
    switch (const char letter = command.letter()) {
        case 'A':
            if (count < 4) return wrong_count();
            return add_slides({command.words[2], words_from(command, 3)}, ui);
        case 'C':
        case 'H':
        case '+':
        case '-': return run_convert(command, ui);
        case 'D':
            if (count != 4) return wrong_count();
            return delete_entry({command.words[2], command.words[3]}, ui);
        case 'E': return run_extract(command, false, ui);
        case 'X': return run_extract(command, true, ui);
        case 'F':
            if (count < 3 || count > 4) return wrong_count();
            return flip_library({command.words[2], command.word(3)}, command.options, ui, display);
        case 'G':
            if (count < 3 || count > 6) return wrong_count();
            return gyroview({{command.words[2], std::nullopt}}, command.options, display);
        case 'I':
            if (count < 4) return wrong_count();
            return create_library({command.words[2], words_from(command, 3)}, ui);
        case 'L':
        case 'W':
            if (count != 3) return wrong_count();
            return list_library({command.words[2], letter == 'W'}, console_write);
        case 'M':
            if (count != 4) return wrong_count();
            return merge_libraries({command.words[2], command.words[3]}, ui);
        case 'O':
        case 'S':
        case 'V': return run_show(command, display);
        case 'Q': return run_quad(command, display);
        case 'R': return run_remove(command, ui);
        case 'U':
            if (count != 4) return wrong_count();
            return update_entry({command.words[2], command.words[3]}, ui);
        case '?':
            write_usage();
            end_program(1);
        default: return fail(INVALID_OPTION, command.word(1));
    }
}

// One operation, or a slideshow, whose lines are read as commands of their own.
Result<Outcome> run_command(const Command& command) {
    DisplayState display;
    if (command.letter() != 'P') return run_option(command, display);
    if (command.count() != 3) return wrong_count();
    return play_slideshow({command.words[2]}, [&](const std::vector<std::string>& line) {
        std::vector<std::string> words{command.words[0]};
        words.insert(words.end(), line.begin(), line.end());
        return run_option(parse_command(words), display);
    });
}

}  // namespace

int finish(const Result<Outcome>& result) {
    if (result) return *result == Outcome::Declined ? 2 : 0;
    if (result.error().code == INVALID_OPTION) {
        restore_screens_now();  // the usage text belongs on the text screen too
        write_usage();
    }
    ConsoleInteraction().report(result.error());
    return 1;
}

void write_usage() { console_write(usage_text()); }

// ---- end of the program ----------------------------------------------------------

namespace {
void write_completion() { console_write("\n\nNavora has completed.\n"); }
}  // namespace

void on_break() {
    // Runs from the SIGINT handler too: only async-signal-safe calls below the flush.
    if (!in_break_signal()) std::fflush(stdout);
    restore_screens_now();
    remove_break_files_now();
    write_raw(1, banner_text());
    write_raw(1, "\nNavora terminated on keyboard interrupt.\n");
    ::_exit(0);
}

// ---- start ----------------------------------------------------------------------

int navora_main(int argc, char** argv) {
    // Arguments that begin with "--" are the Linux front door, never option letters.
    const std::vector<std::string> typed(argv + std::min(argc, 1), argv + argc);
    const LongOptionRequest long_option = find_long_option(typed);
    switch (long_option.kind) {
        case LongOption::Export: return export_main(typed);
        case LongOption::Help: write_help(); return 0;
        case LongOption::Version: write_version(); return 0;
        case LongOption::Invalid:
        case LongOption::None: break;
    }

    at_program_end(write_completion);
    install_break_handler(on_break);

    int status = 0;
    try {
        if (argc <= 1) {
            run_shell();
        } else {
            write_banner();
            // An unknown --word is refused as an invalid option letter is, before any file is touched.
            if (long_option.kind == LongOption::Invalid) {
                status = finish(fail(INVALID_OPTION, long_option.word));
            } else {
                status = finish(run_command(parse_command(std::vector<std::string>(argv, argv + argc))));
            }
        }
    } catch (const ProgramExit& exit) {
        status = exit.status;
    } catch (const std::bad_alloc&) {
        console_write_error("\n" + error_line(NOT_ENOUGH_MEMORY, {}) + "\n");
        status = 1;
    }
    run_program_end_handlers();
    return status;
}

}  // namespace navora
