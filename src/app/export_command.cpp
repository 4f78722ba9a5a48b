#include "app/export_command.h"

#include <unistd.h>

#include "app/option_table.h"
#include "core/interaction.h"
#include "export/export.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/text_case.h"

namespace navora {

namespace {

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// "WxH", each side from 1 to the largest picture.
bool parse_size(const std::string& text, int& width, int& height) {
    std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto number = [](const std::string& digits, int& value) {
        if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
        value = std::stoi(digits);
        return value >= 1 && value <= LARGEST_EXPORT_SIZE;
    };
    return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

// Takes the value of one option into the command; false with the error's text.
bool take_option(LongOptionId id, const std::string& value, ExportCommand& command, std::string& error) {
    switch (id) {
        case LongOptionId::To: {
            std::string format = upper_ascii(value);
            if (format == "PNG") command.format = NAVORA_EXPORT_PNG;
            else if (format == "SVG") command.format = NAVORA_EXPORT_SVG;
            else if (format == "PDF") command.format = NAVORA_EXPORT_PDF;
            else error = "Unknown picture format (png, svg or pdf): " + value;
            break;
        }
        case LongOptionId::Output:
            if (value.empty()) error = "Option --output needs a value";
            command.output = value;
            break;
        case LongOptionId::Size:
            if (!parse_size(value, command.width, command.height)) {
                error = "Invalid size (WxH, each 1 to " + std::to_string(LARGEST_EXPORT_SIZE) + "): " + value;
            }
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
        case LongOptionId::Force: command.force = true; break;
        case LongOptionId::Quiet: command.quiet = true; break;
        case LongOptionId::Help:
        case LongOptionId::Version: break;
    }
    return error.empty();
}

// The console of an export: the progress rewritten in place on one line of a
// terminal (not with --quiet), and error lines on standard error with that
// line cleared first.
class ExportConsole final : public Interaction {
   public:
    explicit ExportConsole(bool show_progress) : show_progress_(show_progress) {}

    void status(std::string_view text) override {
        if (text.empty()) {
            if (line_used_) console_write("\n");
            line_used_ = false;
        } else if (show_progress_) {
            line_used_ = true;
            console_write("\r" + std::string(text) + "\x1b[K");
        }
    }
    using Interaction::status;

    // Never asked: --force decides.
    bool confirm_overwrite(const std::string&) override { return false; }

    void report(const Failure& failure) override {
        if (line_used_) console_write("\r\x1b[K");
        console_write_error(error_line(failure) + "\n");
    }

   private:
    bool show_progress_;
    bool line_used_ = false;  // the progress has stood on the current line
};

void on_export_break() {
    remove_break_files_now();
    write_raw(2, "\nNavora terminated on keyboard interrupt.\n");
    ::_exit(130);
}

}  // namespace

bool parse_export_command(const std::vector<std::string>& args, ExportCommand& command, std::string& error) {
    command = ExportCommand{};
    bool format_given = false;
    bool only_inputs = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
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
            value = args[++i];
        }
        if (!take_option(option->id, value, command, error)) return false;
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
    return true;
}

int export_main(const std::vector<std::string>& args) {
    ExportCommand options;
    std::string error;
    if (!parse_export_command(args, options, error)) {
        console_write_error(export_usage_text());
        ExportConsole(false).report(fail(WORDED_FAILURE, error));
        return 1;
    }
    install_break_handler(on_export_break);
    ExportConsole console(!options.quiet && stdout_is_terminal());
    Result<ExportDone> done = export_slides(options, console);
    if (!done) {
        console.report(done.error());
        return 1;
    }
    return done->some_failed ? 1 : 0;
}

}  // namespace navora
