#include "app/export_command.h"

#include <unistd.h>

#include "core/interaction.h"
#include "export/export.h"
#include "platform/console.h"
#include "platform/dos_files.h"

namespace navora {

namespace {

constexpr const char* USAGE =
    "Usage: navora --to png|svg|pdf [--output PATH] [--size WxH] [--background black|white|none]\n"
    "              [--stretch] [--sheet] [--force] [--quiet] INPUT...\n"
    "INPUT is a slide file, a library (every entry) or LIBRARY(ENTRY).\n";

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

int export_main(const std::vector<std::string>& args) {
    ExportOptions options;
    std::string error;
    if (!parse_export_options(args, options, error)) {
        console_write_error(USAGE);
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
