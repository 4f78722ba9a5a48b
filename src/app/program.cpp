#include "app/program.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <unistd.h>

#include "convert/converters.h"
#include "display/display_ops.h"
#include "core/banner.h"
#include "core/errors.h"
#include "core/files.h"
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

std::string& parse_option(std::string& option_argument) {
    display_type = print_after_display = show_names = lpt_port = 0;
    pen_order = end_point = dxf_format = page_orientation = 0;
    // A word that begins with "--" is never an option letter and modifiers (a
    // slideshow line "--HELP FILE" would otherwise convert FILE): it stays whole,
    // and dispatch_option refuses it.
    if (is_long_word(option_argument)) return option_argument;
    std::string modifiers = option_argument.size() > 1 ? option_argument.substr(1) : std::string();
    option_argument.resize(std::min<std::size_t>(option_argument.size(), 1));
    const Options options = options_of_modifiers(modifiers);
    display_type = options.display_type;
    print_after_display = options.print_after_display;
    show_names = options.show_names;
    lpt_port = options.lpt_port;
    pen_order = options.pen_order;
    end_point = options.end_point;
    dxf_format = options.dxf_format;
    page_orientation = options.page_orientation;
    return option_argument;
}

namespace {

// What the command line makes of an operation's result: a failure is reported
// (an invalid option after the usage text) and ends the program with status 1;
// a declined question ends it with `declined_status` (0: the run goes on).
int finish(const Result<Outcome>& result, int declined_status = 2) {
    if (!result) {
        if (result.error().code == INVALID_OPTION) {
            restore_screens_now();  // the usage text belongs on the text screen too
            write_usage();
        }
        ConsoleInteraction().report(result.error());
        end_program(1);
    }
    if (*result == Outcome::Declined && declined_status != 0) end_program(declined_status);
    return 0;
}

Failure wrong_count() { return fail(WRONG_ARGUMENT_COUNT); }

// The operands from slot `first` to the last argument.
std::vector<std::string> operands_from(int first) {
    std::vector<std::string> operands;
    for (int i = first; i < argument_count; ++i) operands.push_back(slot(i));
    return operands;
}

// Extraction on the command line writes beside the program.
ExtractRequest extraction(bool every) {
    return {.library = slot(2), .entry = slot(3), .every = every, .directory = directory_part(slot(0))};
}

// Remove with one argument too many extracts before the delete step refuses the count.
Result<Outcome> remove_with_count_checked(Interaction& ui) {
    if (argument_count < 4) return wrong_count();
    if (argument_count == 4) return remove_entry({slot(2), slot(3), directory_part(slot(0))}, ui);
    Result<Outcome> extracted = extract_entries(extraction(false), ui);
    if (!extracted) return extracted;
    return wrong_count();
}

// The converter letters: one operand, the slide, which also names the output.
Result<Outcome> convert(char letter) {
    if (argument_count != 3) return wrong_count();
    const std::string& slide = slot(2);
    ConsoleInteraction console;
    switch (letter) {
        case 'C': return write_dxf({slide, slide}, working_options(), console);
        case 'H': return write_hpgl({slide, slide}, working_options(), console);
        default: return convert_slide_format({slide, letter == '+' ? SlideForm::New : SlideForm::Old}, console);
    }
}

}  // namespace

int dispatch_option() {
    error_reported = false;
    if (is_long_word(slot(1))) {
        report_error(INVALID_OPTION);
        return 0;
    }
    ConsoleInteraction console;
    const char letter = command_option();
    switch (letter) {
        case 'A': return finish(argument_count >= 4 ? add_slides({slot(2), operands_from(3)}, console) : wrong_count());
        case 'C':
        case 'H':
        case '+':
        case '-': return finish(convert(letter));
        case 'D': return finish(argument_count == 4 ? delete_entry({slot(2), slot(3)}, console) : wrong_count());
        case 'E': return finish(argument_count == 4 ? extract_entries(extraction(false), console) : wrong_count(), 0);
        case 'X': return finish(argument_count == 3 ? extract_entries(extraction(true), console) : wrong_count());
        case 'F': flip_library(); break;
        case 'G': gyroview(); break;
        case 'I':
            return finish(argument_count >= 4 ? create_library({slot(2), operands_from(3)}, console) : wrong_count());
        case 'L':
        case 'W':
            return finish(argument_count == 3 ? list_library({slot(2), letter == 'W'}, console_write) : wrong_count());
        case 'M': return finish(argument_count == 4 ? merge_libraries({slot(2), slot(3)}, console) : wrong_count());
        case 'O':
        case 'S':
        case 'V': show_slide(); break;
        case 'Q': quad_view(); break;
        case 'R': return finish(remove_with_count_checked(console));
        case 'U': return finish(argument_count == 4 ? update_entry({slot(2), slot(3)}, console) : wrong_count());
        case '?': print_usage();
        default: report_error(INVALID_OPTION); break;
    }
    return 0;
}

void write_usage() { console_write(usage_text()); }

void print_usage() {
    write_usage();
    end_program(1);
}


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
    write_usage_text = write_usage;
    install_break_handler(on_break);
    argument_count = static_cast<std::int16_t>(std::min(argc, 32767));
    argument_slots.assign(static_cast<std::size_t>(std::max(argc, 8)), std::string());
    for (int i = 0; i < argc; ++i) {
        std::string text = argv[i];
        argument_slots[static_cast<std::size_t>(i)] = upper_ascii(text);
    }

    int status = 0;
    try {
        if (argument_count == 1) {
            run_shell();
        } else {
            write_banner();
            // An unknown --word is refused as an invalid option letter is, before any file is touched.
            if (long_option.kind == LongOption::Invalid) report_error(INVALID_OPTION, long_option.word);
            parse_option(slot(1));
            if (command_option() == 'P') {
                play_slideshow([] {
                    parse_option(slot(1));
                    dispatch_option();
                });
            } else {
                status = dispatch_option();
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
