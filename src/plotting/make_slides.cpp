/*
 * Turns each input into a slide held in memory: a drawing is plotted, a slide text is compiled,
 * and existing slides are taken as they stand. All the slides are then written either as one slide
 * library or as separate .SLD or .txt files. A failing input is reported and skipped, so the rest
 * are still made and only some_failed is set. Each output goes through open_output_file and
 * finish_new_file, and a failed write discards the partial file.
 */
#include "plotting/make_slides.h"

#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "core/errors.h"
#include "drawing/dxf_reader.h"
#include "export/export.h"
#include "library/catalog.h"
#include "platform/dos_files.h"
#include "platform/files.h"
#include "platform/text_case.h"
#include "slide/slide_text.h"

namespace navora {

namespace {

// The longest library entry names: 8 characters for short names, 31 with long_names.
constexpr std::size_t SHORT_ENTRY_NAME = 8, LONG_ENTRY_NAME = 31;
// Offsets in the library directory are stored in 32 bits.
constexpr std::uint64_t LARGEST_LIBRARY_OFFSET = UINT32_MAX;

// A slide made from an input, waiting to be written.
struct MadeSlide {
    std::string title;  // the input as messages name it
    std::string name;   // what its own output is called, without extension
    std::string label;  // what its library entry is called, before the cut
    std::vector<std::uint8_t> bytes;
};

Failure worded(std::string text) { return fail(WORDED_FAILURE, std::move(text)); }

// The extension that strip_extension cuts off, in capitals, so "plan.dxf" gives ".DXF"; it is
// empty when there is none.
std::string upper_extension(const std::string& path) { return upper_ascii(path.substr(strip_extension(path).size())); }

// Reads in 64 KiB blocks until fread gives nothing, then uses ferror to tell an error from the end
// of the file.
Result<std::string> read_whole(const std::string& path) {
    FilePtr file = dos_open_read(path);
    if (!file) return fail(CANT_READ_SLIDE_TEXT, path + ": " + why_not_opened(path));
    std::string text;
    char block[65536];
    while (std::size_t got = std::fread(block, 1, sizeof block, file.get())) text.append(block, got);
    if (std::ferror(file.get())) return fail(CANT_READ_SLIDE_TEXT, path + ": " + std::strerror(errno));
    return text;
}

// Plots with the request's settings, named after this input; entities that could not be drawn
// bring a warning, not a failure.
Result<std::vector<std::uint8_t>> plot_file(const std::string& path, const MakeRequest& request, Interaction& ui) {
    Result<Drawing> drawing = read_drawing(path);
    if (!drawing) return drawing.error();
    PlotRequest plot = request.plot;
    plot.name = path;
    Result<PlottedSlide> plotted = plot_drawing(*drawing, plot);
    if (!plotted) return plotted.error();
    if (std::string skipped = skipped_summary(plotted->skipped); !skipped.empty()) {
        ui.warning(path + ": not drawn: " + skipped);
    }
    return std::move(plotted->bytes);
}

// The slides of one input, appended to `made`; false when a failure was reported.
bool make_input(const std::string& argument, const MakeRequest& request, std::vector<MadeSlide>& made,
                Interaction& ui) {
    std::string extension = upper_extension(argument);
    std::string name = whole_base_name(host_path(argument));
    // A slide or a text gives its slide as it stands.
    if (extension != ".DXF" && (request.size_given || request.view_given)) {
        ui.report(worded("--size and --view are for drawings; a slide is taken as it is: " + argument));
        return false;
    }
    // Starts as a failure so the branches below can assign to it; the last branch returns before
    // it is read.
    Result<std::vector<std::uint8_t>> bytes = fail(WORDED_FAILURE, "");
    if (extension == ".DXF") {
        bytes = plot_file(argument, request, ui);
    } else if (extension == ".TXT") {
        Result<std::string> text = read_whole(argument);
        bytes = text ? slide_from_text(*text, argument) : Result<std::vector<std::uint8_t>>(text.error());
    } else {
        // A slide file or library may give several slides; read_input_slides reports its own
        // failures, and its result is passed on.
        return read_input_slides(argument, ui, [&](const InputSlide& slide) {
            made.push_back({slide.title, slide.name, slide.label, slide.bytes});
        });
    }
    if (!bytes) {
        ui.report(bytes.error());
        return false;
    }
    // A drawing or a text makes one slide, named after the input's base name for both its own file
    // and its library entry.
    made.push_back({argument, name, name, std::move(*bytes)});
    return true;
}

// Writes one output file in the place; false when reported.
bool write_output(OutputPlace& place, const MakeRequest& request, const std::string& file_name,
                  std::string_view bytes, bool sync, Interaction& ui) {
    NewFile out;
    std::string shown;
    if (!open_output_file(place, request.force, file_name, out, shown, ui)) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), out.file.get()) == bytes.size();
    // Removes the partial file; finish_new_file is then skipped, because the || below stops at
    // !written.
    if (!written) discard_new_file(out);
    if (!written || !finish_new_file(out, sync)) {
        ui.report(fail(CANT_WRITE_FILE, shown));
        return false;
    }
    return true;
}

std::string_view as_text(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The entry names of the made slides, cut as when a library is created from
// slide files; two that cut to one name are refused before anything is
// written.
Result<std::vector<std::string>> entry_names(const std::vector<MadeSlide>& made, bool long_names) {
    std::vector<std::string> names;
    std::unordered_map<std::string, const MadeSlide*> seen;
    for (const MadeSlide& slide : made) {
        // Labels are folded to capitals before they are cut, so "plan" and "PLAN" collide as
        // duplicates.
        std::string name = cut_name(upper_ascii(slide.label), long_names ? LONG_ENTRY_NAME : SHORT_ENTRY_NAME);
        // An empty name would end the directory there and lose every entry after it.
        if (name.empty()) return fail(CANT_OPEN_SLIDE, slide.title);
        auto [at, fresh] = seen.emplace(name, &slide);
        if (!fresh) return fail(DUPLICATE_ENTRY_NAME, name + " (" + at->second->title + " and " + slide.title + ")");
        names.push_back(std::move(name));
    }
    return names;
}

// Writes the library of the made slides whole: header, directory, end entry, slides.
Result<MadeSlides> write_library(const std::vector<MadeSlide>& made, const MakeRequest& request, Interaction& ui) {
    Result<std::vector<std::string>> names = entry_names(made, request.long_names);
    if (!names) return names.error();
    Result<OutputPlace> place = prepare_output_place(request.output, 1);
    if (!place) return place.error();
    if (!place->one_file) return worded("--to slb writes one library: give its file, not a directory: " + request.output);
    // Slide data starts after the header and a directory of one entry per slide plus the end
    // entry; three slides need four entries.
    std::uint64_t offset = LIBRARY_HEADER_SIZE + CATALOG_ENTRY_SIZE * (made.size() + 1);
    std::uint64_t end = offset;
    for (const MadeSlide& slide : made) end += slide.bytes.size();
    // The format has 32 bits for an offset: a larger library cannot be written.
    if (end > LARGEST_LIBRARY_OFFSET) return fail(CANT_WRITE_FILE, request.output + " (too large for a library)");
    NewFile out;
    std::string shown;
    // open_output_file has already reported its own failure, so this returns a result rather than
    // an error.
    if (!open_output_file(*place, request.force, "", out, shown, ui)) return MadeSlides{true};
    std::FILE* file = out.file.get();
    // Every write below is chained through written, so after the first failure nothing more is
    // written and the file is discarded.
    bool written = std::fwrite(LIBRARY_SIGNATURE, 1, LIBRARY_HEADER_SIZE, file) == LIBRARY_HEADER_SIZE;
    for (std::size_t i = 0; i < made.size(); ++i) {
        // Each entry holds the offset where its slide will start, moving on by each slide's size.
        // The directory order therefore matches the order the slides are written below.
        written = written && catalog_write_entry(file, make_entry((*names)[i], static_cast<std::uint32_t>(offset)));
        offset += made[i].bytes.size();
    }
    written = written && catalog_write_end(file);
    for (const MadeSlide& slide : made) {
        written = written && std::fwrite(slide.bytes.data(), 1, slide.bytes.size(), file) == slide.bytes.size();
    }
    if (!written) discard_new_file(out);
    if (!written || !finish_new_file(out)) return fail(CANT_WRITE_FILE, shown);
    return MadeSlides{};
}

}  // namespace

Result<MadeSlides> make_slides(const MakeRequest& request, Interaction& ui) {
    MadeSlides result;
    std::vector<MadeSlide> made;
    const auto total = static_cast<long>(request.inputs.size());
    // Progress lines appear only for more than PROGRESS_AFTER inputs, and an empty status clears
    // them at the end.
    const bool show_progress = total > PROGRESS_AFTER;
    long done = 0;
    for (const std::string& argument : request.inputs) {
        ++done;
        if (show_progress) {
            ui.status("Making " + std::to_string(done) + " of " + std::to_string(total) + ": " + argument);
        }
        if (!make_input(argument, request, made, ui)) result.some_failed = true;
    }
    if (show_progress) ui.status("");
    // When no slide was made nothing is written, and the result carries some_failed from the
    // inputs.
    if (made.empty()) return result;

    if (request.form == MadeForm::Library) {
        Result<MadeSlides> library = write_library(made, request, ui);
        if (!library) return library.error();
        // Keeps the input failures that were reported earlier.
        library->some_failed |= result.some_failed;
        return library;
    }
    // prepare_output_place is told how many files will be written.
    Result<OutputPlace> place = prepare_output_place(request.output, static_cast<long>(made.size()));
    if (!place) return place.error();
    for (const MadeSlide& slide : made) {
        bool written = false;
        if (request.form == MadeForm::Text) {
            Result<std::string> text = slide_to_text(slide.bytes, slide.title);
            // A slide that cannot be turned into text is reported and counted as failed, while the
            // others are still written.
            if (!text) ui.report(text.error());
            written = text && write_output(*place, request, slide.name + ".txt", *text, false, ui);
        } else {
            written = write_output(*place, request, slide.name + ".SLD", as_text(slide.bytes), false, ui);
        }
        if (!written) result.some_failed = true;
    }
    return result;
}

}  // namespace navora
