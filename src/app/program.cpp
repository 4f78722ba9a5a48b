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

// Whether the slots hold from `low` to `high` arguments, the program and the
// option counted.
bool count_in(int low, int high) { return argument_count >= low && argument_count <= high; }

// The operand of slot `index`, or nothing when fewer were given.
std::string operand(int index) { return index < argument_count ? slot(index) : std::string(); }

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

// An entry not extracted because its file was kept is no reason to stop.
Result<Outcome> run_extract(bool every, Interaction& ui) {
    if (!count_in(every ? 3 : 4, every ? 3 : 4)) return fail(WRONG_ARGUMENT_COUNT);
    Result<Outcome> extracted = extract_entries(extraction(every), ui);
    if (extracted && *extracted == Outcome::Declined) return Outcome::Done;
    return extracted;
}

// Remove with one argument too many extracts before the delete step refuses the count.
Result<Outcome> run_remove(Interaction& ui) {
    if (argument_count < 4) return fail(WRONG_ARGUMENT_COUNT);
    if (argument_count == 4) return remove_entry({slot(2), slot(3), directory_part(slot(0))}, ui);
    Result<Outcome> extracted = extract_entries(extraction(false), ui);
    if (!extracted) return extracted;
    return fail(WRONG_ARGUMENT_COUNT);
}

// The converter letters: one operand, the slide, which also names the output.
Result<Outcome> run_convert(char letter, const Options& options, Interaction& ui) {
    if (!count_in(3, 3)) return fail(WRONG_ARGUMENT_COUNT);
    const std::string& slide = slot(2);
    switch (letter) {
        case 'C': return write_dxf({slide, slide}, options, ui);
        case 'H': return write_hpgl({slide, slide}, options, ui);
        default: return convert_slide_format({slide, letter == '+' ? SlideForm::New : SlideForm::Old}, ui);
    }
}

Result<Outcome> run_show(char letter, const Options& options, DisplayState& display) {
    ShowRequest request;
    request.print = letter == 'O';
    if (letter == 'V') {
        if (!count_in(4, 7)) return fail(WRONG_ARGUMENT_COUNT);
        request.source = {slot(2), slot(3)};
        request.time = operand(4);
        request.zoom = operand(5);
    } else {
        if (!count_in(3, 6)) return fail(WRONG_ARGUMENT_COUNT);
        request.source = {slot(2), std::nullopt};
        request.time = operand(3);
        // The zoom of an output is its time as well.
        request.zoom = letter == 'O' ? operand(3) : operand(4);
    }
    return show_slide(request, options, display);
}

Result<Outcome> run_quad(const Options& options, DisplayState& display) {
    if (!count_in(4, 7)) return fail(WRONG_ARGUMENT_COUNT);
    QuadRequest request{slot(2), {}};
    for (int k = 3; k < argument_count; ++k) request.slides.push_back(slot(k));
    return quad_view(request, options, display);
}

// Runs the operation of the option letter in slot 1 on the operands of the
// slots after it. `display` is what the displays of this run share.
Result<Outcome> run_option(DisplayState& display) {
    error_reported = false;
    if (is_long_word(slot(1))) return fail(INVALID_OPTION, slot(1));
    const Options options = working_options();
    ConsoleInteraction ui;
    switch (const char letter = command_option()) {
        case 'A':
            if (!count_in(4, 32767)) return fail(WRONG_ARGUMENT_COUNT);
            return add_slides({slot(2), operands_from(3)}, ui);
        case 'C':
        case 'H':
        case '+':
        case '-': return run_convert(letter, options, ui);
        case 'D':
            if (!count_in(4, 4)) return fail(WRONG_ARGUMENT_COUNT);
            return delete_entry({slot(2), slot(3)}, ui);
        case 'E': return run_extract(false, ui);
        case 'X': return run_extract(true, ui);
        case 'F':
            if (!count_in(3, 4)) return fail(WRONG_ARGUMENT_COUNT);
            return flip_library({slot(2), operand(3)}, options, ui, display);
        case 'G':
            if (!count_in(3, 6)) return fail(WRONG_ARGUMENT_COUNT);
            return gyroview({{slot(2), std::nullopt}}, options, display);
        case 'I':
            if (!count_in(4, 32767)) return fail(WRONG_ARGUMENT_COUNT);
            return create_library({slot(2), operands_from(3)}, ui);
        case 'L':
        case 'W':
            if (!count_in(3, 3)) return fail(WRONG_ARGUMENT_COUNT);
            return list_library({slot(2), letter == 'W'}, console_write);
        case 'M':
            if (!count_in(4, 4)) return fail(WRONG_ARGUMENT_COUNT);
            return merge_libraries({slot(2), slot(3)}, ui);
        case 'O':
        case 'S':
        case 'V': return run_show(letter, options, display);
        case 'Q': return run_quad(options, display);
        case 'R': return run_remove(ui);
        case 'U':
            if (!count_in(4, 4)) return fail(WRONG_ARGUMENT_COUNT);
            return update_entry({slot(2), slot(3)}, ui);
        case '?': print_usage();
        default: return fail(INVALID_OPTION, slot(1));
    }
    return Outcome::Done;
}

// The slots as the command line fills them: the words of a command, the
// program's first, upper-cased, and their count.
void set_arguments(const std::vector<std::string>& words) {
    argument_count = static_cast<std::int16_t>(std::min<std::size_t>(words.size(), 32767));
    argument_slots.assign(std::max<std::size_t>(words.size(), 8), std::string());
    for (std::size_t i = 0; i < words.size(); ++i) argument_slots[i] = upper_ascii(words[i]);
}

// The command of the slots: one operation, or a slideshow, whose lines are
// read as commands of their own.
Result<Outcome> run_command() {
    DisplayState display;
    if (command_option() != 'P') return run_option(display);
    if (!count_in(3, 3)) return fail(WRONG_ARGUMENT_COUNT);
    return play_slideshow({slot(2)}, [&display](const std::vector<std::string>& words) {
        std::vector<std::string> command{slot(0)};
        command.insert(command.end(), words.begin(), words.end());
        set_arguments(command);
        parse_option(slot(1));
        return run_option(display);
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

int dispatch_option() {
    DisplayState display;
    return finish(run_option(display));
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
    set_arguments(std::vector<std::string>(argv, argv + argc));

    int status = 0;
    try {
        if (argument_count == 1) {
            run_shell();
        } else {
            write_banner();
            // An unknown --word is refused as an invalid option letter is, before any file is touched.
            if (long_option.kind == LongOption::Invalid) report_error(INVALID_OPTION, long_option.word);
            parse_option(slot(1));
            status = finish(run_command());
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
