#include "export/export.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <functional>

#include "core/errors.h"
#include "platform/files.h"
#include "library/catalog.h"
#include "platform/dos_files.h"
#include "platform/modules.h"
#include "platform/text_case.h"

namespace navora {

namespace {

constexpr const char* MODULE_FILE = "navora_export.so";
constexpr char LIBRARY_MARK[] = "AutoCAD Slide Library ";
constexpr double LABEL_SIZE = 10;

// ---- messages -----------------------------------------------------------------------

// A failure in words of our own.
Failure worded(std::string text) { return fail(WORDED_FAILURE, std::move(text)); }


// Names from libraries are bytes of any code page; texts for the pages must be
// UTF-8. Valid UTF-8 stays, other bytes above 127 are taken as Latin-1 and
// control characters become '?'.
std::string as_utf8(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            out += '?';
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            std::size_t length = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
            bool valid = length > 0 && i + length <= text.size();
            for (std::size_t k = 1; valid && k < length; ++k) {
                valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
            }
            if (valid) {
                out.append(text.substr(i, length));
                i += length - 1;
            } else {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
    }
    return out;
}

// An entry name as part of a file name: separators from a foreign library must
// not lead the file out of its directory.
std::string file_safe(std::string name) {
    for (char& c : name) {
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) c = '_';
    }
    return name;
}

}  // namespace

const char* export_extension(int format) {
    switch (format) {
        case NAVORA_EXPORT_SVG: return "svg";
        case NAVORA_EXPORT_PDF: return "pdf";
        default: return "png";
    }
}


namespace {

// ---- inputs -------------------------------------------------------------------------

enum class InputKind { Slide, Library, Entry };

struct Input {
    std::string argument;  // as typed
    std::string path;      // the file found for it (DOS-shaped, as tried)
    std::string name;      // the file's own base name: what outputs are named after
    InputKind kind = InputKind::Slide;
    std::string entry;     // the entry asked for (InputKind::Entry)
    FilePtr file;
    long entries = 1;      // slides it gives
};

// One slide to draw: a slide file, or an entry at its offset in a library.
struct Source {
    std::FILE* file = nullptr;
    std::uint64_t offset = 0;
    std::uint64_t end = UINT64_MAX;  // an entry's slide ends where the next begins
    std::string title;  // for messages: HOUSE.SLD, DEMO.SLB(HOUSE)
    std::string name;   // outputs: HOUSE, DEMO-HOUSE
    std::string label;  // sheets and outlines: HOUSE
};

bool has_extension(const std::string& path) { return strip_extension(path) != path; }

// The file a name stands for: as written, then (without an extension) with
// .SLD, then with .SLB; names are matched as everywhere else.
bool find_file(const std::string& argument, std::string& path) {
    std::vector<std::string> tries = {argument};
    if (!has_extension(argument)) {
        tries.push_back(argument + ".SLD");
        tries.push_back(argument + ".SLB");
    }
    for (const std::string& candidate : tries) {
        if (dos_exists(candidate)) {
            path = candidate;
            return true;
        }
    }
    return false;
}

// Opens the file of an input and tells a library from a slide by its
// signature; false when reported.
bool open_input(Input& input, Interaction& ui) {
    input.file = dos_open_read(input.path);
    struct stat info;
    if (!input.file || ::fstat(::fileno(input.file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        input.file.reset();
        ui.report(fail(input.kind == InputKind::Entry ? CANT_OPEN_LIBRARY : CANT_OPEN_SLIDE, input.path));
        return false;
    }
    char mark[sizeof LIBRARY_MARK - 1] = {};
    std::size_t got = std::fread(mark, 1, sizeof mark, input.file.get());
    bool library = got == sizeof mark && std::memcmp(mark, LIBRARY_MARK, sizeof mark) == 0;
    std::rewind(input.file.get());
    if (library && input.kind == InputKind::Slide) input.kind = InputKind::Library;
    if (!library && input.kind == InputKind::Entry) {
        ui.report(worded("Not a slide library: " + input.path));
        return false;
    }
    input.name = whole_base_name(host_path(input.path));
    return true;
}

// Resolves an input and counts its slides; false when reported.
bool resolve_input(const std::string& argument, Input& input, Interaction& ui) {
    input.argument = argument;
    bool found = find_file(argument, input.path);
    if (!found && argument.size() > 3 && argument.back() == ')') {
        std::size_t open = argument.rfind('(');
        if (open != std::string::npos && open > 0 && open + 2 < argument.size()) {
            input.kind = InputKind::Entry;
            input.entry = argument.substr(open + 1, argument.size() - open - 2);
            found = find_file(argument.substr(0, open), input.path);
        }
    }
    if (!found) {
        ui.report(fail(input.kind == InputKind::Entry ? CANT_OPEN_LIBRARY : CANT_OPEN_SLIDE, argument));
        return false;
    }
    if (!open_input(input, ui)) return false;
    if (input.kind == InputKind::Slide) return true;
    auto layout = catalog_check(input.file.get());
    if (!layout) {
        ui.report(fail(DAMAGED_LIBRARY, input.path));
        return false;
    }
    input.entries = input.kind == InputKind::Entry ? 1 : layout->count;
    if (input.kind == InputKind::Entry) {
        EntryLookup lookup = catalog_find(input.file.get(), input.entry);
        // The one-letter commands upper-case their arguments, so "demo(house)"
        // finds HOUSE there: here too, when no entry has the name as typed.
        if (lookup.result == CatalogResult::NotFound && upper_ascii(input.entry) != input.entry) {
            lookup = catalog_find(input.file.get(), upper_ascii(input.entry));
        }
        if (lookup.result == CatalogResult::Damaged) {
            ui.report(fail(DAMAGED_LIBRARY, input.path));
            return false;
        }
        if (lookup.result == CatalogResult::NotFound) {
            ui.report(worded("Entry to export isn't in library: " + argument));
            return false;
        }
        input.entry = entry_name(lookup.entry);
    } else if (layout->count == 0) {
        ui.report(worded("Library has no slides to export: " + input.path));
        return false;
    }
    return true;
}

// Opens an input again for its export (inputs are closed between the two
// passes, so that thousands of them never hold thousands of files open).
bool reopen_input(Input& input, Interaction& ui) {
    input.file = dos_open_read(input.path);
    if (!input.file) ui.report(fail(input.kind == InputKind::Slide ? CANT_OPEN_SLIDE : CANT_OPEN_LIBRARY, input.path));
    return input.file != nullptr;
}

// Calls `each` for every slide of an input, in directory order; false when the
// library's directory cannot be read (reported).
bool for_each_source(Input& input, Interaction& ui, const std::function<void(Source&)>& each) {
    if (!reopen_input(input, ui)) return false;
    struct Closer {
        Input& held;
        ~Closer() { held.file.reset(); }
    } closer{input};
    Source source;
    source.file = input.file.get();
    if (input.kind == InputKind::Slide) {
        source.title = input.path;
        source.name = input.name;
        source.label = input.name;
        each(source);
        return true;
    }
    // With the stream just after the entry: its name, and its extent from the next one.
    auto visit = [&](CatalogEntry& at) {
        const std::string entry = entry_name(at);
        auto extent = catalog_entry_extent(input.file.get(), at);
        if (!extent) return false;
        source.offset = extent->start;
        source.end = extent->end;
        source.title = input.path + "(" + entry + ")";
        source.name = input.name + "-" + file_safe(entry);
        source.label = entry;
        each(source);
        return true;
    };
    bool read = true;
    if (input.kind == InputKind::Entry) {
        EntryLookup lookup = catalog_find(input.file.get(), input.entry);
        read = lookup.result == CatalogResult::Found && visit(lookup.entry);
    } else {
        CatalogEntry at;
        for (long k = 1; read && k <= input.entries; ++k) {
            read = catalog_read_entry_at(input.file.get(), k, at) && visit(at);
        }
    }
    if (!read) ui.report(fail(DAMAGED_LIBRARY, input.path));
    return read;
}

// ---- slides -------------------------------------------------------------------------

// Opens the slide of a source at its first record; false when the header
// cannot be read or gives no screen.
bool open_source(const Source& source, SlideFile& slide) {
    if (std::fseek(source.file, static_cast<long>(source.offset), SEEK_SET) != 0) return false;
    return open_slide(slide, source.file) && slide.header.high_x > 0 && slide.header.high_y > 0;
}

// Reads the whole slide once without drawing, so that a damaged slide is
// reported before any of it reaches a page. Gives the header of a sound slide.
bool check_source(const Source& source, SlideHeader& header, Interaction& ui) {
    SlideFile slide;
    if (!open_source(source, slide)) {
        ui.report(fail(DAMAGED_SLIDE, source.title + " (it ends inside its header or gives no screen size)"));
        return false;
    }
    SlideRead end = draw_slide_records(slide, Placement{}, Background::Black, nullptr);
    // In a library the end record must lie within the entry's own bytes.
    if (end == SlideRead::End && static_cast<std::uint64_t>(ftello(source.file)) <= source.end) {
        header = slide.header;
        return true;
    }
    ui.report(fail(DAMAGED_SLIDE, source.title + (end == SlideRead::BadFill
                                                      ? " (a solid fill has an impossible vertex count)"
                                                      : " (it ends before its end-of-slide record)")));
    return false;
}

// ---- outputs ------------------------------------------------------------------------

int write_to_file(void* context, const unsigned char* bytes, unsigned int length) {
    return std::fwrite(bytes, 1, length, static_cast<std::FILE*>(context)) == length ? 1 : 0;
}

struct Output {
    std::string shown;  // the name in messages
    NewFile temp;
    void* document = nullptr;
};

struct Run {
    const ExportRequest& request;
    Interaction& ui;
    const NavoraExportFunctions* functions = nullptr;
    OutputPlace place;
    bool some_failed = false;
    long total = 0;  // slides to draw, for the progress line
    long done = 0;
    bool show_progress = false;
};

// A failure reported: the export goes on with the rest.
void note_failure(Run& run) { run.some_failed = true; }

void progress(Run& run, const std::string& name) {
    ++run.done;
    if (!run.show_progress) return;
    run.ui.status("Exporting " + std::to_string(run.done) + " of " + std::to_string(run.total) + ": " + name);
}

// Starts an output file named `file_name` (or the one --output names): false
// (reported) when it exists and may not be replaced, or cannot be created.
bool open_output(Run& run, const std::string& file_name, Output& out) {
    if (!open_output_file(run.place, run.request.force, file_name, out.temp, out.shown, run.ui)) return false;
    out.document = run.functions->open(run.request.format, write_to_file, out.temp.file.get());
    if (!out.document) {
        discard_new_file(out.temp);
        // No file was left under the name: a later output may take it as new.
        std::string key = upper_ascii(out.shown.substr(run.place.dos_dir.size()));
        if (::access((run.place.host_dir + run.place.names[key]).c_str(), F_OK) != 0) run.place.names.erase(key);
        run.ui.report(fail(CANT_WRITE_FILE, out.shown + " (no picture could be started)"));
        return false;
    }
    return true;
}

void drop_output(Run& run, Output& out) {
    if (out.document) run.functions->abandon(out.document);
    out.document = nullptr;
    discard_new_file(out.temp);
}

// Completes the document and puts it in its place; the temporary file is gone
// either way. Nothing waits for the disk: these are new pictures of slides
// that stay where they are, often thousands of them.
bool close_output(Run& run, Output& out) {
    bool ok = run.functions->finish(out.document) != 0;
    out.document = nullptr;
    if (!ok) discard_new_file(out.temp);
    if (!ok || !finish_new_file(out.temp, false)) {
        run.ui.report(fail(CANT_WRITE_FILE, out.shown));
        return false;
    }
    return true;
}

// The page of one slide: its own pixel size (points for SVG and PDF), or the
// size asked for.
PageBox page_for(const Run& run, const SlideHeader& header) {
    PageBox box;
    box.width = run.request.width > 0 ? run.request.width : header.high_x + 1.0;
    box.height = run.request.height > 0 ? run.request.height : header.high_y + 1.0;
    return box;
}

// Draws a checked slide into `box` of the open page.
void draw_source(Run& run, const Source& source, const PageBox& box, void* document) {
    SlideFile slide;
    if (!open_source(source, slide)) return;  // read once already: cannot fail now
    PictureSurface surface{run.functions, document};
    draw_slide_records(slide, place_slide(slide.header, box, run.request.stretch), run.request.background, &surface);
}

// A page of its own for one slide, in a document of its own or in the open one.
bool draw_page(Run& run, const Source& source, const SlideHeader& header, void* document) {
    PageBox box = page_for(run, header);
    std::string outline = as_utf8(source.label);
    if (!run.functions->begin_page(document, box.width, box.height, background_argb(run.request.background),
                                   outline.c_str())) {
        return false;
    }
    draw_source(run, source, box, document);
    return run.functions->end_page(document) != 0;
}

// One output for one slide.
void export_one(Run& run, const Source& source) {
    progress(run, source.name);
    SlideHeader header;
    if (!check_source(source, header, run.ui)) return note_failure(run);
    Output out;
    if (!open_output(run, source.name + "." + export_extension(run.request.format), out)) return note_failure(run);
    if (!draw_page(run, source, header, out.document)) {
        drop_output(run, out);
        run.ui.report(fail(CANT_WRITE_FILE, out.shown));
        return note_failure(run);
    }
    if (!close_output(run, out)) note_failure(run);
}

// One PDF for a whole library: a page per entry, named in the outline.
void export_library_document(Run& run, Input& input) {
    Output out;
    if (!open_output(run, input.name + "." + export_extension(run.request.format), out)) return note_failure(run);
    bool written = true;
    long pages = 0;
    bool read = for_each_source(input, run.ui, [&](Source& source) {
        progress(run, source.name);
        SlideHeader header;
        if (!written) return;
        if (!check_source(source, header, run.ui)) return note_failure(run);
        written = draw_page(run, source, header, out.document);
        ++pages;
    });
    if (!read) note_failure(run);
    if (!written) {
        drop_output(run, out);
        run.ui.report(fail(CANT_WRITE_FILE, out.shown));
        return note_failure(run);
    }
    if (pages == 0) {
        drop_output(run, out);  // every entry was damaged: no document without a page
        return;
    }
    if (!close_output(run, out)) note_failure(run);
}

// One contact sheet of every slide of every input.
void export_sheet(Run& run, std::vector<Input>& inputs) {
    const ExportRequest& request = run.request;
    SheetLayout layout;
    bool one_page = request.format != NAVORA_EXPORT_PDF;
    if (!layout_sheet(run.total, one_page, request.width, request.height, layout)) {
        run.ui.report(worded("The sheet of " + std::to_string(run.total) + " slides does not fit " +
                             std::to_string(request.width) + "x" + std::to_string(request.height)));
        return note_failure(run);
    }
    std::string name = "sheet";
    if (inputs.size() == 1) {
        Input& only = inputs.front();
        name = only.kind == InputKind::Entry ? only.name + "-" + file_safe(only.entry) : only.name;
    }
    Output out;
    if (!open_output(run, name + "." + export_extension(request.format), out)) return note_failure(run);
    const NavoraExportFunctions& f = *run.functions;
    void* doc = out.document;
    int page = -1;
    long cell = 0;
    bool written = true;
    std::uint32_t ink = picture_colour(7, request.background);
    auto turn_to = [&](int wanted) {
        while (written && page < wanted) {
            if (page >= 0) written = f.end_page(doc) != 0;
            ++page;
            std::string outline = "Page " + std::to_string(page + 1);
            written = written && f.begin_page(doc, layout.page_width, layout.page_height,
                                              background_argb(request.background), outline.c_str());
        }
    };
    for (Input& input : inputs) {
        bool read = for_each_source(input, run.ui, [&](Source& source) {
            progress(run, source.name);
            SlideHeader header;
            if (!written) return;
            if (!check_source(source, header, run.ui)) return note_failure(run);
            int on_page = 0;
            PageBox box = sheet_cell(layout, cell++, &on_page);
            turn_to(on_page);
            if (!written) return;
            f.clip(doc, box.x, box.y, box.width, box.height);
            draw_source(run, source, box, doc);
            f.clip(doc, 0, 0, 0, 0);
            // A frame shows where the thumbnail's screen ends, on any background.
            f.set_colour(doc, 0x808080);
            double left = box.x + 0.5, top = box.y + 0.5;
            double right = box.x + box.width - 0.5, bottom = box.y + box.height - 0.5;
            f.line(doc, left, top, right, top);
            f.line(doc, right, top, right, bottom);
            f.line(doc, right, bottom, left, bottom);
            f.line(doc, left, bottom, left, top);
            f.set_colour(doc, ink);
            f.text(doc, box.x + box.width / 2, box.y + box.height + layout.label_height - 4, LABEL_SIZE,
                   box.width + layout.gap, as_utf8(source.label).c_str());
        });
        if (!read) note_failure(run);
    }
    if (page >= 0 && written) written = f.end_page(doc) != 0;
    if (page < 0) {
        drop_output(run, out);  // no slide could be drawn
        return;
    }
    if (!written) {
        drop_output(run, out);
        run.ui.report(fail(CANT_WRITE_FILE, out.shown));
        return note_failure(run);
    }
    if (!close_output(run, out)) note_failure(run);
}

}  // namespace

Result<OutputPlace> prepare_output_place(const std::string& output, long outputs) {
    OutputPlace place;
    std::string host = output.empty() ? std::string(".") : host_path(output);
    struct stat info;
    bool directory = !output.empty() && ::stat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (!output.empty() && !directory) {
        char last = output.back();
        if (last == '/' || last == '\\') return worded("Output directory does not exist: " + output);
        if (outputs > 1) {
            return worded("--output names one file, but there are " + std::to_string(outputs) +
                          " outputs; give a directory: " + output);
        }
        place.one_file = true;
        place.dos_file = output;
        place.dos_dir = directory_part(output);
    } else if (!output.empty()) {
        char last = output.back();
        place.dos_dir = last == '/' || last == '\\' ? output : output + "/";
    }
    place.host_dir = place.dos_dir.empty() ? std::string() : host_path(place.dos_dir);
    if (!place.host_dir.empty() && place.host_dir.back() != '/') place.host_dir += '/';
    std::string listed = place.host_dir.empty() ? std::string(".") : place.host_dir;
    if (::access(listed.c_str(), W_OK | X_OK) != 0) {
        return worded("Can't write in directory: " + (place.dos_dir.empty() ? std::string(".") : place.dos_dir));
    }
    if (DIR* listing = ::opendir(listed.c_str())) {
        while (dirent* entry = ::readdir(listing)) {
            std::string name = entry->d_name;
            auto [spot, fresh] = place.names.emplace(upper_ascii(name), name);
            if (!fresh && name < spot->second) spot->second = name;  // the first in byte order, as names are matched
        }
        ::closedir(listing);
    }
    return place;
}

bool open_output_file(OutputPlace& place, bool force, const std::string& file_name, NewFile& temp,
                      std::string& shown, Interaction& ui) {
    std::string wanted = place.one_file ? place.dos_file.substr(place.dos_dir.size()) : file_name;
    shown = place.one_file ? place.dos_file : place.dos_dir + wanted;
    std::string key = upper_ascii(wanted);
    std::string on_disk = wanted;
    if (auto known = place.names.find(key); known != place.names.end()) {
        on_disk = known->second;
        struct stat info;
        std::string existing = place.host_dir + on_disk;
        if (::stat(existing.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            ui.report(fail(CANT_WRITE_FILE, shown + " (a directory has that name)"));
            return false;
        }
        if (!force) {
            ui.report(worded("Output file exists (--force replaces it): " + place.dos_dir + on_disk));
            return false;
        }
    }
    // An old file is replaced by the robust path (which also follows a link to
    // the file it leads to); a new name needs no look in the directory again.
    bool created = place.names.count(key) ? create_new_file(temp, place.dos_dir + on_disk)
                                          : create_new_file_at(temp, shown, place.host_dir + on_disk);
    if (!created) {
        ui.report(fail(CANT_WRITE_FILE, shown));
        return false;
    }
    place.names[key] = on_disk;
    return true;
}

bool read_input_slides(const std::string& argument, Interaction& ui,
                       const std::function<void(const InputSlide&)>& each) {
    Input input;
    bool resolved = resolve_input(argument, input, ui);
    input.file.reset();
    if (!resolved) return false;
    bool whole = true;
    bool read = for_each_source(input, ui, [&](Source& source) {
        InputSlide slide{source.title, source.name, source.label, input.kind != InputKind::Slide, {}};
        // A slide file is taken whole, bytes after its end record included; an
        // entry runs to the next entry's slide or the end of the library.
        std::uint64_t length = 0;
        if (std::fseek(source.file, 0, SEEK_END) == 0) {
            auto size = static_cast<std::uint64_t>(ftello(source.file));
            length = std::min(size, source.end) - std::min(size, source.offset);
        }
        slide.bytes.resize(static_cast<std::size_t>(length));
        if (std::fseek(source.file, static_cast<long>(source.offset), SEEK_SET) != 0 ||
            std::fread(slide.bytes.data(), 1, slide.bytes.size(), source.file) != slide.bytes.size()) {
            ui.report(fail(DAMAGED_SLIDE, source.title));
            whole = false;
            return;
        }
        each(slide);
    });
    return read && whole;
}

Result<ExportDone> export_slides(const ExportRequest& request, Interaction& ui) {
    Run run{request, ui};
    void* module = load_module(MODULE_FILE);
    auto entry = reinterpret_cast<NavoraExportEntry>(module_symbol(module, NAVORA_EXPORT_ENTRY));
    run.functions = entry ? entry(NAVORA_EXPORT_VERSION) : nullptr;
    if (!run.functions) {
        return worded("Can't load the picture module " + std::string(MODULE_FILE) +
                      (module_error().empty() ? std::string() : " (" + module_error() + ")"));
    }

    // Every input is found and counted first, so that the outputs can be
    // counted and a mistake in the command line writes nothing.
    std::vector<Input> inputs;
    inputs.reserve(request.inputs.size());
    for (const std::string& argument : request.inputs) {
        Input input;
        bool resolved = resolve_input(argument, input, ui);
        input.file.reset();
        if (resolved) {
            inputs.push_back(std::move(input));
        } else {
            note_failure(run);
        }
    }
    long outputs = 0;
    for (const Input& input : inputs) {
        run.total += input.entries;
        bool whole_document = request.format == NAVORA_EXPORT_PDF && input.kind == InputKind::Library;
        outputs += whole_document ? 1 : input.entries;
    }
    if (request.sheet) outputs = inputs.empty() ? 0 : 1;
    if (inputs.empty()) return ExportDone{run.some_failed};
    Result<OutputPlace> place = prepare_output_place(request.output, outputs);
    if (!place) return place.error();
    run.place = std::move(*place);
    run.show_progress = run.total > PROGRESS_AFTER;

    if (request.sheet) {
        export_sheet(run, inputs);
    } else {
        for (Input& input : inputs) {
            if (request.format == NAVORA_EXPORT_PDF && input.kind == InputKind::Library) {
                export_library_document(run, input);
            } else if (!for_each_source(input, ui, [&](Source& source) { export_one(run, source); })) {
                note_failure(run);
            }
        }
    }
    if (run.show_progress) ui.status("");
    run.functions->release();
    return ExportDone{run.some_failed};
}

}  // namespace navora
