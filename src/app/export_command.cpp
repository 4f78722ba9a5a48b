/*
 * Turns the export command's arguments into an ExportCommand and runs it. parse_export_command
 * walks the arguments and hands each option's value to take_option. Only after that loop does it
 * call check_for_format, because the size limits and the options refused for slides depend on
 * --to, which may come last. export_main then sends the command to make_slides (sld, slb, txt) or
 * to export_slides (png, svg, pdf), both through an ExportConsole that keeps progress on one
 * terminal line and writes errors to standard error.
 */
#include "app/export_command.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "app/option_table.h"
#include "core/interaction.h"
#include "export/export.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/text_case.h"

namespace navora {

namespace {

// rfind from position 0 can only match at the start, so this is true exactly when text begins with
// prefix.
bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The sides of a picture, and of a slide's screen.
constexpr int SMALLEST_SCREEN = 2, LARGEST_SCREEN = 32767;

// "WxH", each side from `smallest` to `largest`.
bool parse_size(const std::string& text, int smallest, int largest, int& width, int& height) {
    // The first x or X splits width from height, so "640x480" gives 640 and 480. "x480" and "640x"
    // are refused here, while "6x4x3" fails later because "4x3" is not all digits.
    std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto number = [&](const std::string& digits, int& value) {
        // At most six digits keeps std::stoi within int range, and digits only rules out signs and
        // spaces. "0x480" is then refused by the range check when smallest is 1.
        if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
        value = std::stoi(digits);
        return value >= smallest && value <= largest;
    };
    return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

// "extents", "active", "X0,Y0,X1,Y1" in drawing units, or a view's name.
bool parse_view(const std::string& text, PlotView& view) {
    // Keywords are compared in upper case, but a named view keeps the text as typed.
    std::string word = upper_ascii(text);
    if (text.empty()) return false;
    if (word == "EXTENTS") {
        view.kind = PlotViewKind::Extents;
    } else if (word == "ACTIVE") {
        view.kind = PlotViewKind::Active;
    } else if (double x0, y0, x1, y1; text.find(',') != std::string::npos) {
        char end = 0;
        if (std::sscanf(text.c_str(), "%lf,%lf,%lf,%lf%c", &x0, &y0, &x1, &y1, &end) != 4) return false;
        view.kind = PlotViewKind::Window;
        view.corner = {x0, y0};
        view.other = {x1, y1};
    } else {
        view.kind = PlotViewKind::Named;
        view.name = text;
    }
    return true;
}

// The patterns of "A*,WALLS", none empty.
bool parse_layers(const std::string& text, std::vector<std::string>& patterns) {
    patterns.clear();
    std::size_t start = 0;
    // Each comma ends one pattern and the text after the last comma is the final one. So
    // "A*,,WALLS", a trailing comma or an empty text each yield an empty pattern and false.
    for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1) {
        patterns.push_back(text.substr(start, comma - start));
    }
    patterns.push_back(text.substr(start));
    for (const std::string& pattern : patterns) {
        if (pattern.empty()) return false;
    }
    return true;
}

// Takes the value of one option into the command; false with the error's text.
bool take_option(LongOptionId id, const std::string& value, ExportCommand& command, std::string& error) {
    switch (id) {
        case LongOptionId::To: {
            // making follows the last --to given; an unknown format sets the error and leaves
            // making false.
            std::string format = upper_ascii(value);
            if (format == "PNG") command.format = NAVORA_EXPORT_PNG;
            else if (format == "SVG") command.format = NAVORA_EXPORT_SVG;
            else if (format == "PDF") command.format = NAVORA_EXPORT_PDF;
            else if (format == "SLD") command.make.form = MadeForm::Slide;
            else if (format == "SLB") command.make.form = MadeForm::Library;
            else if (format == "TXT") command.make.form = MadeForm::Text;
            else error = "Unknown format (png, svg, pdf, sld, slb or txt): " + value;
            command.making = format == "SLD" || format == "SLB" || format == "TXT";
            break;
        }
        case LongOptionId::Output:
            if (value.empty()) error = "Option --output needs a value";
            command.output = value;
            break;
        case LongOptionId::Size:
            // The text is not read here: parse_export_command keeps it, and check_for_format
            // parses it once --to has fixed which limits apply.
            command.make.size_given = true;  // read in the limits of the format, once it is known
            break;
        case LongOptionId::Background: {
            std::string colour = upper_ascii(value);
            if (colour == "BLACK") command.background = Background::Black;
            else if (colour == "WHITE") command.background = Background::White;
            else if (colour == "NONE") command.background = Background::None;
            else error = "Unknown background (black, white or none): " + value;
            break;
        }
        case LongOptionId::Stretch: command.stretch = true; break;
        case LongOptionId::Sheet: command.sheet = true; break;
        case LongOptionId::View:
            if (!parse_view(value, command.make.plot.view)) error = "Invalid view (extents, active, NAME or X0,Y0,X1,Y1): " + value;
            command.make.view_given = true;
            break;
        case LongOptionId::Layers:
            if (!parse_layers(value, command.make.plot.layers)) error = "Invalid layer patterns: " + value;
            break;
        case LongOptionId::LongNames: command.make.long_names = true; break;
        case LongOptionId::Force: command.force = true; break;
        case LongOptionId::Quiet: command.quiet = true; break;
        case LongOptionId::Help:
        case LongOptionId::Version: break;
    }
    // Success means error is still empty, so it must be empty on entry; parse_export_command
    // returns at the first failure, so later calls start with it empty.
    return error.empty();
}

// The console of an export: the progress rewritten in place on one line of a
// terminal (not with --quiet), and error lines on standard error with that
// line cleared first.
class ExportConsole final : public Interaction {
   public:
    explicit ExportConsole(bool show_progress) : show_progress_(show_progress) {}

    void status(std::string_view text) override {
        // An empty status ends the progress, writing a newline only if progress stood on the line,
        // so nothing is written when none was shown.
        if (text.empty()) {
            if (line_used_) console_write("\n");
            line_used_ = false;
        } else if (show_progress_) {
            line_used_ = true;
            // \r returns to the start of the line and \x1b[K erases whatever remains of a longer
            // earlier text.
            console_write("\r" + std::string(text) + "\x1b[K");
        }
    }
    using Interaction::status;

    // Never asked: --force decides.
    bool confirm_overwrite(const std::string&) override { return false; }

    void report(const Failure& failure) override { write_error_line(error_line(failure)); }
    void warning(std::string_view text) override { write_error_line("Warning: " + std::string(text)); }

   private:
    void write_error_line(const std::string& line) {
        // A progress line in use is erased first so the error does not land after partial progress
        // text.
        if (line_used_) console_write("\r\x1b[K");
        console_write_error(line + "\n");
    }

    bool show_progress_;
    bool line_used_ = false;  // the progress has stood on the current line
};

// Removes the files a break leaves, writes the message straight to descriptor 2, and ends at once
// with _exit, which runs no exit handlers and flushes no stdio buffers.
void on_export_break() {
    remove_break_files_now();
    write_raw(2, "\nNavora terminated on keyboard interrupt.\n");
    ::_exit(130);
}

// The options of pictures, refused for slides (those of drawings are only
// unused by pictures), and the size read in the limits of the format; false
// with the error's text.
bool check_for_format(ExportCommand& command, const std::vector<LongOptionId>& given, const std::string& size,
                      std::string& error) {
    using enum LongOptionId;
    // These picture options are refused only when making slides, a library or text. The first of
    // them, in the order given, names the error through its row's name.
    for (LongOptionId id : given) {
        if (command.making && (id == Background || id == Stretch || id == Sheet)) {
            for (const LongOptionRow& row : long_option_rows()) {
                if (row.id == id) error = std::string("Option ") + row.name + " is not for this format";
            }
            return false;
        }
    }
    // Slide screens take 2 to 32767 per side and pictures 1 to LARGEST_EXPORT_SIZE, so "1x1"
    // passes with --to png but not with --to sld.
    int smallest = command.making ? SMALLEST_SCREEN : 1;
    int largest = command.making ? LARGEST_SCREEN : LARGEST_EXPORT_SIZE;
    if (command.make.size_given) {
        if (!parse_size(size, smallest, largest, command.width, command.height)) {
            error = "Invalid size (WxH, each " + std::to_string(smallest) + " to " + std::to_string(largest) + "): " + size;
            return false;
        }
        command.make.plot.width = command.width;
        command.make.plot.height = command.height;
    }
    if (command.making && command.make.form == MadeForm::Library && command.output.empty()) {
        error = "Option --output needs the library's file with --to slb";
        return false;
    }
    return true;
}

}  // namespace

bool parse_export_command(const std::vector<std::string>& args, ExportCommand& command, std::string& error) {
    command = ExportCommand{};
    std::vector<LongOptionId> given;
    std::string size;
    bool format_given = false;
    bool only_inputs = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Anything after "--", a bare "-", and any argument that is shorter than two characters or
        // does not start with '-' is taken as an input.
        if (only_inputs || arg.size() < 2 || arg[0] != '-' || arg == "-") {
            command.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            only_inputs = true;
            continue;
        }
        std::string name = arg;
        std::string value;
        bool has_value = false;
        // Only long options split at "=": "--size=640x480" gives name "--size" and value
        // "640x480", while "-s=1" stays whole and is looked up as typed.
        if (std::size_t equals = arg.find('='); starts_with(arg, "--") && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            has_value = true;
        }
        const LongOptionRow* option = export_option_named(name);
        if (!option) {
            error = "Invalid option: " + arg;
            return false;
        }
        if (!option->value && has_value) {
            error = "Option " + name + " takes no value";
            return false;
        }
        if (option->value && !has_value) {
            if (i + 1 >= args.size()) {
                error = "Option " + name + " needs a value";
                return false;
            }
            // The next argument becomes the value whatever it looks like and is skipped as an
            // input, so "--output --force" makes "--force" the output.
            value = args[++i];
        }
        if (!take_option(option->id, value, command, error)) return false;
        given.push_back(option->id);
        if (option->id == LongOptionId::Size) size = value;
        format_given |= option->id == LongOptionId::To;
    }
    if (!format_given) {
        error = "Option --to needs a value";
        return false;
    }
    if (command.inputs.empty()) {
        error = "No slide or library to export";
        return false;
    }
    if (!check_for_format(command, given, size, error)) return false;
    // The fields both paths share are copied into make, which make_slides receives.
    command.make.output = command.output;
    command.make.force = command.force;
    command.make.inputs = command.inputs;
    return true;
}

int export_main(const std::vector<std::string>& args) {
    ExportCommand options;
    std::string error;
    if (!parse_export_command(args, options, error)) {
        console_write_error(export_usage_text());
        // Prints the usage first, then the error line through a console that shows no progress.
        ExportConsole(false).report(fail(WORDED_FAILURE, error));
        return 1;
    }
    install_break_handler(on_export_break);
    // Progress shows only without --quiet and when standard output is a terminal.
    ExportConsole console(!options.quiet && stdout_is_terminal());
    if (options.making) {
        Result<MadeSlides> made = make_slides(options.make, console);
        if (!made) console.report(made.error());
        // Exit status is 1 when making failed outright or any slide failed, and 0 otherwise.
        return !made || made->some_failed ? 1 : 0;
    }
    Result<ExportDone> done = export_slides(options, console);
    if (!done) {
        console.report(done.error());
        return 1;
    }
    return done->some_failed ? 1 : 0;
}

}  // namespace navora
