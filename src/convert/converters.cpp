#include "convert/converters.h"

#include <cstdio>

#include "convert/slide_writers.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/command_state.h"

namespace navora {

namespace {
constexpr long COUNTER_STEP = 500;  // a terminal is rewritten no more often than this
}  // namespace

void progress_start(Progress& progress, std::string_view label) {
    progress = Progress{};
    if (menu_mode) return;
    progress.shown = true;
    counter_start(progress.console, label);
}

void progress_show(Progress& progress) {
    progress.next_show = progress.value + COUNTER_STEP;
    counter_show(progress.console, progress.value);
}

void progress_finish(Progress& progress) {
    if (!progress.shown) return;
    counter_show(progress.console, progress.value);
    counter_finish(progress.console);
    progress.shown = false;
}

FilePtr open_conversion_input() {
    slide_path = entry_mode ? std::string(ENTRY_SLIDE_FILE) : force_extension(slot(2), ".SLD");
    FilePtr input = dos_open_read(slide_path);
    if (!input) {
        report_error(CANT_OPEN_SLIDE);
        return nullptr;
    }
    // The slide is read record by record in small pieces.
    std::setvbuf(input.get(), nullptr, _IOFBF, 1 << 16);
    return input;
}

bool screen_size_usable(std::FILE* slide) {
    SlideFile probe;
    if (!open_slide(probe, slide)) {
        report_error(DAMAGED_SLIDE, slide_path + " (it ends inside its header)");
        return false;
    }
    if (probe.header.high_x <= 0 || probe.header.high_y <= 0) {
        report_error(DAMAGED_SLIDE, slide_path + " (its screen size is not positive)");
        return false;
    }
    return std::fseek(slide, 0, SEEK_SET) == 0;
}

std::string conversion_output_path(std::string_view extension) {
    return force_extension(whole_base_name(slot(2)), extension);
}

bool may_write_output(const std::string& path) {
    if (confirm_overwrite(path)) return true;
    if (!menu_mode) end_program(2);
    return false;
}

namespace {
void report_failed_conversion(ConvertEnd end, const std::string& output) {
    switch (end) {
        case ConvertEnd::Done: break;
        case ConvertEnd::Truncated:
            report_error(DAMAGED_SLIDE, slide_path + " (it ends before its end-of-slide record)");
            break;
        case ConvertEnd::BadFill:
            report_error(DAMAGED_SLIDE, slide_path + " (a solid fill has an impossible vertex count)");
            break;
        case ConvertEnd::WriteFailed: report_error(CANT_WRITE_FILE, output); break;
    }
}
}  // namespace

void run_conversion(std::string_view extension, std::string& output_path, ErrorCode cant_open,
                    std::string_view counter_label, Converter convert) {
    if (!argument_count_in(3, 3)) return;
    FilePtr input = open_conversion_input();
    if (!input) return;
    if (!screen_size_usable(input.get())) return;
    output_path = conversion_output_path(extension);
    // Written beside its name and renamed only when whole: no half-written
    // output ever stands under the name, and an old one stays until then.
    NewFile output;
    if (!create_new_file(output, output_path)) {
        report_error(cant_open);
        return;
    }
    if (!may_write_output(output_path)) return;

    Progress progress;
    progress_start(progress, counter_label);
    ConvertEnd end;
    {
        OutputBlock out;
        out.file = output.file.get();
        end = convert(input.get(), out, progress);
    }  // its writer has stopped: the output file is this thread's again
    progress_finish(progress);
    input.reset();
    if (end == ConvertEnd::Done && !finish_new_file(output)) end = ConvertEnd::WriteFailed;
    if (end != ConvertEnd::Done) {
        discard_new_file(output);  // never left looking complete
        report_failed_conversion(end, output_path);
    }
}

}  // namespace navora
