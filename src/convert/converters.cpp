#include "convert/converters.h"

#include <cstdio>

#include "convert/slide_writers.h"
#include "core/errors.h"
#include "platform/files.h"
#include "platform/dos_files.h"

namespace navora {

namespace {
constexpr long COUNTER_STEP = 500;  // a terminal is rewritten no more often than this
}  // namespace

void progress_show(Progress& progress) {
    progress.next_show = progress.value + COUNTER_STEP;
    progress.ui->progress_show(progress.value);
}

namespace {

// Why the slide's screen size cannot be converted (the renderer needs high x
// and high y above 0), as the damaged-slide message adds it; empty when it can.
std::string screen_size_fault(std::FILE* slide) {
    SlideFile probe;
    if (!open_slide(probe, slide)) return " (it ends inside its header)";
    if (probe.header.high_x <= 0 || probe.header.high_y <= 0) return " (its screen size is not positive)";
    return {};
}

Failure conversion_failure(ConvertEnd end, const std::string& slide_path, const std::string& output_path) {
    switch (end) {
        case ConvertEnd::Truncated:
            return fail(DAMAGED_SLIDE, slide_path + " (it ends before its end-of-slide record)");
        case ConvertEnd::BadFill:
            return fail(DAMAGED_SLIDE, slide_path + " (a solid fill has an impossible vertex count)");
        case ConvertEnd::Done:
        case ConvertEnd::WriteFailed: break;
    }
    return fail(CANT_WRITE_FILE, output_path);
}

}  // namespace

Result<Outcome> run_conversion(const ConvertRequest& request, const Options& options, Interaction& ui,
                               const Conversion& conversion) {
    const std::string slide_path = force_extension(request.slide, ".SLD");
    FilePtr input = dos_open_read(slide_path);
    if (!input) return fail(CANT_OPEN_SLIDE, slide_path);
    // The slide is read record by record in small pieces.
    std::setvbuf(input.get(), nullptr, _IOFBF, 1 << 16);
    if (std::string fault = screen_size_fault(input.get()); !fault.empty()) {
        return fail(DAMAGED_SLIDE, slide_path + fault);
    }
    // A slide that cannot be read from its start again is passed over without a word.
    if (std::fseek(input.get(), 0, SEEK_SET) != 0) return Outcome::Done;

    // The output is named after the whole slide name, in the current directory
    // (C:\SLIDES\DOOR gives DOOR.DXF). It is written beside its name and renamed
    // only when whole: no half-written output ever stands under the name, and
    // an old one stays until then.
    const std::string output_path = force_extension(whole_base_name(request.output_name), conversion.extension);
    NewFile output;
    if (!create_new_file(output, output_path)) return fail(conversion.cant_open, output_path);
    if (dos_exists(output_path) && !ui.confirm_overwrite(output_path)) return Outcome::Declined;

    Progress progress{0, 0, &ui};
    ui.progress_start(conversion.counter_label);
    ConvertEnd end;
    {
        OutputBlock out;
        out.file = output.file.get();
        end = conversion.convert(input.get(), out, options, progress);
    }  // its writer has stopped: the output file is this thread's again
    ui.progress_show(progress.value);
    ui.progress_finish();
    input.reset();
    if (end == ConvertEnd::Done && !finish_new_file(output)) end = ConvertEnd::WriteFailed;
    if (end == ConvertEnd::Done) return Outcome::Done;
    discard_new_file(output);  // never left looking complete
    return conversion_failure(end, slide_path, output_path);
}

}  // namespace navora
