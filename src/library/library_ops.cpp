#include "library/library_ops.h"

#include <dirent.h>

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/files.h"
#include "library/catalog.h"
#include "platform/text_case.h"

namespace navora {
namespace {

constexpr std::uint64_t OFFSET_LIMIT = 0xFFFFFFFFu;  // offsets are 32-bit on file

// A step of an operation: nothing, or the failure that stops it.
using Fault = std::optional<Failure>;

// copy_bytes, with its failure: a source that ends early is damaged
// (`source_error` names it), a failed write names the file being written.
Fault copy_or_fail(std::FILE* source, std::uint64_t from, std::uint64_t count, std::FILE* out,
                   ErrorCode source_error, const std::string& source_name, const std::string& out_name) {
    switch (copy_bytes(source, from, count, out)) {
        case Copied::Done: return std::nullopt;
        case Copied::SourceEnded: return fail(source_error, source_name);
        case Copied::WriteFailed: return fail(CANT_WRITE_FILE, out_name);
    }
    return std::nullopt;
}

// Whether `path` may be written: nothing holds it, or the user says yes.
bool may_overwrite(const std::string& path, Interaction& ui) { return !dos_exists(path) || ui.confirm_overwrite(path); }

// ---- the rewritten library --------------------------------------------------------

// A library's entry name as it may be shown on a terminal: control characters
// become "?".
std::string shown_name(std::string name) {
    for (char& c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return name;
}

// A library whose directory or header cannot be trusted.
Failure damaged_library(const std::string& path, bool signature_ok) {
    return fail(DAMAGED_LIBRARY, signature_ok ? path : path + NOT_A_LIBRARY);
}

struct CheckedLibrary {
    std::string path;  // with ".SLB" forced
    FilePtr file;
    LibraryLayout layout;
};

// A library to rewrite, opened when the runs before this one are done with it
// (the wait is told as a step of the work).
FilePtr open_for_rewrite(const std::string& path, Interaction& ui) {
    return open_locked(path, [&] { ui.status("Waiting for another run to finish with ", path); });
}

// Opens a library and walks its directory once; fails when it cannot be
// opened (with `cant_open`) or cannot be trusted. With `for_rewrite` it first
// waits for the library's exclusive lock, which is held until the file is
// closed (after the new library has taken its place): runs that change one
// library take turns, and each starts from what the one before it left.
Result<CheckedLibrary> open_checked_library(const std::string& argument, bool for_rewrite, Interaction& ui,
                                            ErrorCode cant_open = CANT_OPEN_LIBRARY) {
    CheckedLibrary library{force_extension(argument, ".SLB"), nullptr, {}};
    library.file = for_rewrite ? open_for_rewrite(library.path, ui) : dos_open_read(library.path);
    if (!library.file) return fail(cant_open, library.path);
    auto checked = catalog_check(library.file.get());
    if (!checked) return damaged_library(library.path, catalog_signature_ok(library.file.get()));
    library.layout = *checked;
    return library;
}

// The temporary file of a library rewrite, beside the library.
Fault create_temporary(NewFile& temp, const std::string& path) {
    if (!create_new_file(temp, path)) return fail(CANT_OPEN_TEMPORARY);
    return std::nullopt;
}

// The finished temporary file takes the library's place in one rename; the old
// library stays whole until then and whenever this fails.
Result<Outcome> replace_library(NewFile& temp, const std::string& path) {
    if (std::fflush(temp.file.get()) != 0 || std::ferror(temp.file.get())) return fail(CANT_WRITE_FILE, temp.dos_path);
    if (!finish_new_file(temp)) return fail(CANT_REPLACE_FILE, path);
    return Outcome::Done;
}

Fault copy_header(std::FILE* library, const std::string& path, std::FILE* out) {
    char header[LIBRARY_HEADER_SIZE];
    if (std::fseek(library, 0, SEEK_SET) != 0 || std::fread(header, 1, sizeof header, library) != sizeof header) {
        return fail(DAMAGED_LIBRARY, path);
    }
    std::fwrite(header, 1, sizeof header, out);  // write errors surface when the file is finished
    return std::nullopt;
}

// Writes `entry` with its slide at `offset` into the library being written for `path`.
Fault write_entry_at(CatalogEntry entry, std::uint64_t offset, std::FILE* out, const std::string& path) {
    // The format has 32 bits for an offset: a larger library cannot be written.
    if (offset > OFFSET_LIMIT) return fail(CANT_WRITE_FILE, path);
    entry.offset = static_cast<std::uint32_t>(offset);
    catalog_write_entry(out, entry);
    return std::nullopt;
}

std::uint64_t directory_end_for(std::uint64_t entries) {
    return LIBRARY_HEADER_SIZE + CATALOG_ENTRY_SIZE * (entries + 1);
}

// ---- slides stored from slide files -------------------------------------------------

struct NewSlide {
    std::string path;  // with ".SLD" forced
    std::string name;  // the entry name: the base name, 8 characters at most
    std::uint64_t size = 0;
};

// The slides of the arguments, in their order; nothing opened yet.
std::vector<NewSlide> new_slides(const std::vector<std::string>& arguments) {
    std::vector<NewSlide> slides;
    for (const std::string& argument : arguments) {
        slides.push_back({force_extension(argument, ".SLD"), base_name(argument), 0});
    }
    return slides;
}

// Two slides of one operation must not make one entry name: the second could
// never be reached by its name. Fails with the first clash.
Fault names_unique(const std::vector<NewSlide>& slides) {
    std::unordered_map<std::string, const NewSlide*> seen;
    for (const NewSlide& slide : slides) {
        auto [at, fresh] = seen.emplace(slide.name, &slide);
        if (!fresh) {
            return fail(DUPLICATE_ENTRY_NAME,
                        shown_name(slide.name) + " (" + at->second->path + " and " + slide.path + ")");
        }
    }
    return std::nullopt;
}

// Writes the directory entries of the new slides from `offset` on, opening each
// slide to take its length.
Fault write_slide_entries(std::vector<NewSlide>& slides, std::uint64_t offset, std::FILE* out,
                          const std::string& path) {
    for (NewSlide& slide : slides) {
        // An empty name would end the directory there and lose every entry after it.
        if (slide.name.empty()) return fail(CANT_OPEN_SLIDE, slide.path);
        FilePtr file = dos_open_read(slide.path);
        auto length = file ? stream_length(file.get()) : std::nullopt;
        if (!length) return fail(CANT_OPEN_SLIDE, slide.path);
        slide.size = *length;
        if (Fault fault = write_entry_at(make_entry(slide.name, 0), offset, out, path)) return fault;
        offset += slide.size;
    }
    return std::nullopt;
}

// Copies every new slide whole into the library being written.
Fault append_slides(const std::vector<NewSlide>& slides, NewFile& out, Interaction& ui) {
    for (const NewSlide& slide : slides) {
        ui.status("Adding Slide: ", slide.path);
        FilePtr file = dos_open_read(slide.path);
        if (!file) return fail(CANT_OPEN_SLIDE, slide.path);
        // A slide that changed since its entry was written would not match its offset.
        if (stream_length(file.get()) != slide.size) return fail(DAMAGED_SLIDE, slide.path);
        if (Fault fault =
                copy_or_fail(file.get(), 0, slide.size, out.file.get(), DAMAGED_SLIDE, slide.path, out.dos_path)) {
            return fault;
        }
    }
    return std::nullopt;
}

// ---- add, delete and update: one rewrite ------------------------------------------

// What one rewrite of a library changes: the entry it leaves out, and the
// slides it appends. An update does both, in one rewrite whose result is that
// of a delete followed by an add.
struct Rewrite {
    const std::string& library;
    const std::string* dropped_entry;  // none when null
    std::vector<NewSlide> slides;
};

Result<Outcome> rewrite_library(Rewrite change, Interaction& ui) {
    const bool drops = change.dropped_entry != nullptr;
    Result<CheckedLibrary> opened = open_checked_library(change.library, true, ui);
    if (!opened) return opened.error();
    const std::string& path = opened->path;
    const LibraryLayout& layout = opened->layout;
    std::FILE* in = opened->file.get();

    long dropped = 0;  // number of the entry left out, from 1
    if (drops) {
        ui.status("Searching catalog...");
        EntryLookup lookup = catalog_find(in, *change.dropped_entry);
        switch (lookup.result) {
            case CatalogResult::Found: break;
            case CatalogResult::NotFound: return fail(ENTRY_TO_CHANGE_MISSING, *change.dropped_entry);
            case CatalogResult::Damaged: return fail(DAMAGED_LIBRARY, path);
        }
        dropped = lookup.position;
    }
    std::vector<NewSlide>& slides = change.slides;
    if (Fault fault = names_unique(slides)) return *fault;
    // Every name is checked before anything is written.
    std::unordered_set<std::string> new_names;
    for (const NewSlide& slide : slides) new_names.insert(slide.name);
    CatalogEntry entry;
    if (!new_names.empty()) {
        if (!catalog_rewind(in)) return fail(DAMAGED_LIBRARY, path);
        for (long k = 1; k <= layout.count; ++k) {
            if (!catalog_read_entry(in, entry)) return fail(DAMAGED_LIBRARY, path);
            std::string name = entry_name(entry);
            if (k != dropped && new_names.count(name)) return fail(SLIDE_ALREADY_IN_LIBRARY, shown_name(name));
        }
    }
    NewFile temp;
    if (Fault fault = create_temporary(temp, path)) return *fault;
    std::FILE* out = temp.file.get();
    if (Fault fault = copy_header(in, path, out)) return *fault;

    // Every kept slide moves by the same amount, and those after the dropped one
    // also by its size; the new directory ends where the kept data begin.
    const std::uint64_t kept_entries = static_cast<std::uint64_t>(layout.count) - (drops ? 1 : 0);
    const std::uint64_t new_data_start = directory_end_for(kept_entries + slides.size());
    std::uint64_t dropped_start = 0, dropped_end = 0;
    bool dropped_end_known = !drops;
    if (!catalog_rewind(in)) return fail(DAMAGED_LIBRARY, path);
    for (long k = 1; k <= layout.count; ++k) {
        if (!catalog_read_entry(in, entry)) return fail(DAMAGED_LIBRARY, path);
        if (k == dropped) {
            ui.status("Deleting Slide: ", shown_name(entry_name(entry)));
            dropped_start = entry.offset;
            continue;
        }
        if (k > dropped && !dropped_end_known) {
            dropped_end = entry.offset;
            dropped_end_known = true;
        }
        std::uint64_t removed = k > dropped ? dropped_end - dropped_start : 0;
        std::uint64_t moved_to = entry.offset - removed - layout.data_start + new_data_start;
        if (Fault fault = write_entry_at(entry, moved_to, out, path)) return *fault;
    }
    if (!dropped_end_known) dropped_end = layout.file_length;  // the dropped slide was the last

    std::uint64_t kept_data = layout.data_size() - (dropped_end - dropped_start);
    if (drops) ui.status("Scrunching up slides...");
    if (!slides.empty()) {
        ui.status("Updating Catalog...");
        if (Fault fault = write_slide_entries(slides, new_data_start + kept_data, out, path)) return *fault;
    }
    catalog_write_end(out);
    if (!slides.empty()) ui.status("Copying original slides...");
    if (layout.count > 0) {
        std::uint64_t before = drops ? dropped_start : layout.file_length;
        if (Fault fault = copy_or_fail(in, layout.data_start, before - layout.data_start, out, DAMAGED_LIBRARY, path,
                                       temp.dos_path)) {
            return *fault;
        }
        if (drops) {
            if (Fault fault = copy_or_fail(in, dropped_end, layout.file_length - dropped_end, out, DAMAGED_LIBRARY,
                                           path, temp.dos_path)) {
                return *fault;
            }
        }
    }
    if (Fault fault = append_slides(slides, temp, ui)) return *fault;
    return replace_library(temp, path);  // while the library is still open and locked
}

// ---- extraction ---------------------------------------------------------------------

// Where extracted slides go, listed once with its names in upper case. A name
// not in the listing exists in no spelling and is created as written; looking
// each new name up on its own would read the directory again for every slide
// of an explode.
struct OutputDirectory {
    std::string dos;   // as the request gives it, for messages and questions
    std::string host;  // resolved; empty for the current directory
    std::unordered_set<std::string> names;
    // The overwrite answers given in this run, by file: two entries of one name
    // land in one file, and the user is not asked about it twice.
    std::unordered_map<std::string, bool> answers;
};

OutputDirectory list_output_directory(const std::string& directory) {
    OutputDirectory out;
    out.dos = directory;
    out.host = out.dos.empty() ? std::string() : host_path(out.dos);
    if (!out.host.empty() && out.host.back() != '/') out.host += '/';
    if (DIR* listing = ::opendir(out.host.empty() ? "." : out.host.c_str())) {
        while (dirent* entry = ::readdir(listing)) out.names.insert(upper_ascii(entry->d_name));
        ::closedir(listing);
    }
    return out;
}

// The file name of an extracted entry: its whole name. Separators in a name from
// a foreign library must not lead the file out of the directory, and control
// characters have no place in a file name.
std::string extracted_file_name(const std::string& name) {
    std::string file = name;
    for (char& c : file) {
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    }
    return file + ".SLD";
}

// One run of extraction: the library it reads and where the slides go.
struct Extraction {
    std::FILE* library;
    const std::string& path;  // the library's
    const std::string& into_file;
    OutputDirectory directory;
    Interaction& ui;
};

enum class Extracted { Done, Declined, Damaged };

// Extracts the slide of `entry`, read with the stream just after that entry.
// Afterwards the next entry is in `entry` and the stream after it. An entry
// whose slide is empty or ends before its end record gives Damaged (nothing
// written).
Result<Extracted> extract_entry(Extraction& run, CatalogEntry& entry) {
    std::string name = entry_name(entry);
    run.ui.status("Extracting Slide: ", shown_name(name));
    auto extent = catalog_entry_extent(run.library, entry);
    if (!extent) return fail(DAMAGED_LIBRARY, run.path);
    if (!catalog_slide_complete(run.library, *extent)) return Extracted::Damaged;
    // The slide is written beside its name and renamed only when complete: an
    // old slide of that name stays whole until then, and a break leaves none.
    NewFile out;
    bool replacing = true;
    std::string out_path;
    if (!run.into_file.empty()) {
        // Always written, over whatever holds the name: it is the caller's own
        // temporary name, so a link there is replaced, never followed.
        out_path = run.into_file;
        if (!create_new_file_at(out, out_path, host_path(out_path))) return fail(CANT_OPEN_NEW_SLIDE, out_path);
    } else {
        OutputDirectory& directory = run.directory;
        std::string file = extracted_file_name(name);
        out_path = directory.dos + file;
        std::string key = upper_ascii(file);
        if (directory.names.count(key)) {
            // Something holds the name: a slide to replace (after a yes), or
            // what no slide can replace (a directory).
            if (!create_new_file(out, out_path)) return fail(CANT_OPEN_NEW_SLIDE, out_path);
            auto given = directory.answers.find(key);
            bool yes = given != directory.answers.end() ? given->second : may_overwrite(out_path, run.ui);
            directory.answers[key] = yes;
            if (!yes) return Extracted::Declined;  // nothing written for it
        } else {
            if (!create_new_file_at(out, out_path, directory.host + file)) return fail(CANT_OPEN_NEW_SLIDE, out_path);
            directory.names.insert(key);
            replacing = false;
        }
    }
    if (Fault fault = copy_or_fail(run.library, extent->start, extent->size(), out.file.get(), DAMAGED_LIBRARY,
                                   run.path, out_path)) {
        return *fault;
    }
    if (std::fflush(out.file.get()) != 0 || std::ferror(out.file.get())) return fail(CANT_WRITE_FILE, out_path);
    // A fresh copy of bytes that stay in the library need not wait for the
    // disk; a slide that replaces another must.
    if (!finish_new_file(out, replacing)) return fail(replacing ? CANT_REPLACE_FILE : CANT_WRITE_FILE, out_path);
    return Extracted::Done;
}

// The damaged-library failure for entries that could not be extracted.
Failure damaged_entries(const std::string& path, const std::vector<std::string>& names) {
    constexpr std::size_t SHOWN = 10;
    std::string text = path + (names.size() == 1 ? " (entry " : " (entries ");
    for (std::size_t i = 0; i < names.size() && i < SHOWN; ++i) text += (i > 0 ? ", " : "") + shown_name(names[i]);
    if (names.size() > SHOWN) text += " and " + std::to_string(names.size() - SHOWN) + " more";
    return fail(DAMAGED_LIBRARY, text + (names.size() == 1 ? " is" : " are") + " empty or cut short)");
}

}  // namespace

// ---- the operations ---------------------------------------------------------------------

Result<Outcome> create_library(const CreateRequest& request, Interaction& ui) {
    std::vector<NewSlide> slides = new_slides(request.slides);
    if (Fault fault = names_unique(slides)) return *fault;
    const std::string path = force_extension(request.library, ".SLB");
    // Built beside the library and moved into place whole: a slide that cannot
    // be read leaves any old library of that name as it was and no part-written
    // file. A name that no file may take (a directory, a FIFO) is refused first.
    NewFile temp;
    if (!create_new_file(temp, path)) return fail(CANT_OPEN_LIBRARY, path);
    if (!may_overwrite(path, ui)) return Outcome::Declined;
    // An old library of that name is replaced in turn with the runs that change it.
    FilePtr old = open_for_rewrite(path, ui);
    std::FILE* out = temp.file.get();
    ui.status("Building catalog...");
    std::fwrite(LIBRARY_SIGNATURE, 1, LIBRARY_HEADER_SIZE, out);
    if (Fault fault = write_slide_entries(slides, directory_end_for(slides.size()), out, path)) return *fault;
    catalog_write_end(out);
    if (Fault fault = append_slides(slides, temp, ui)) return *fault;
    return replace_library(temp, path);
}

Result<Outcome> add_slides(const AddRequest& request, Interaction& ui) {
    return rewrite_library({request.library, nullptr, new_slides(request.slides)}, ui);
}

Result<Outcome> delete_entry(const DeleteRequest& request, Interaction& ui) {
    return rewrite_library({request.library, &request.entry, {}}, ui);
}

Result<Outcome> update_entry(const UpdateRequest& request, Interaction& ui) {
    return rewrite_library({request.library, &request.slide, new_slides({request.slide})}, ui);
}

Result<Outcome> extract_entries(const ExtractRequest& request, Interaction& ui) {
    Result<CheckedLibrary> opened = open_checked_library(request.library, false, ui);
    if (!opened) return opened.error();
    const std::string& path = opened->path;
    std::FILE* in = opened->file.get();
    ui.status("Searching catalog...");
    if (request.every) {
        // Explode goes on past damaged entries and reports them all at the end.
        if (opened->layout.count == 0) return fail(ENTRY_TO_EXTRACT_MISSING, request.entry);
        CatalogEntry entry;
        if (!catalog_rewind(in) || !catalog_read_entry(in, entry)) return fail(DAMAGED_LIBRARY, path);
        Extraction run{in, path, request.into_file, list_output_directory(request.directory), ui};
        std::vector<std::string> damaged;
        while (!is_end_entry(entry)) {
            std::string name = entry_name(entry);
            Result<Extracted> done = extract_entry(run, entry);
            if (!done) return done.error();
            if (*done == Extracted::Damaged) damaged.push_back(name);
        }
        sync_directory_of(run.directory.host.empty() ? std::string("./") : run.directory.host);
        if (!damaged.empty()) return damaged_entries(path, damaged);
        return Outcome::Done;
    }
    EntryLookup lookup = catalog_find(in, request.entry);
    switch (lookup.result) {
        case CatalogResult::Found: break;
        case CatalogResult::NotFound: return fail(ENTRY_TO_EXTRACT_MISSING, request.entry);
        case CatalogResult::Damaged: return damaged_library(path, catalog_signature_ok(in));
    }
    std::string name = entry_name(lookup.entry);
    Extraction run{in, path, request.into_file, list_output_directory(request.directory), ui};
    Result<Extracted> done = extract_entry(run, lookup.entry);
    if (!done) return done.error();
    switch (*done) {
        case Extracted::Done: break;
        case Extracted::Declined: return Outcome::Declined;
        case Extracted::Damaged: return damaged_entries(path, {name});
    }
    return Outcome::Done;
}

Result<Outcome> remove_entry(const RemoveRequest& request, Interaction& ui) {
    Result<Outcome> extracted =
        extract_entries({.library = request.library, .entry = request.entry, .directory = request.directory}, ui);
    if (!extracted) return extracted;
    return delete_entry({request.library, request.entry}, ui);
}

Result<Outcome> merge_libraries(const MergeRequest& request, Interaction& ui) {
    Result<CheckedLibrary> opened = open_checked_library(request.library, true, ui);
    if (!opened) return opened.error();
    Result<CheckedLibrary> other = open_checked_library(request.other, false, ui, CANT_OPEN_SECOND_LIBRARY);
    if (!other) return other.error();
    const std::string& path = opened->path;
    const std::string& other_path = other->path;
    const LibraryLayout& first = opened->layout;
    const LibraryLayout& second = other->layout;
    std::FILE* in = opened->file.get();
    std::FILE* in2 = other->file.get();

    // The first library's names, looked up once for every entry of the second.
    std::unordered_set<std::string> present;
    CatalogEntry entry;
    if (!catalog_rewind(in)) return fail(DAMAGED_LIBRARY, path);
    for (long k = 0; k < first.count; ++k) {
        if (!catalog_read_entry(in, entry)) return fail(DAMAGED_LIBRARY, path);
        present.insert(entry_name(entry));
    }
    std::uint64_t unique = 0;
    if (!catalog_rewind(in2)) return fail(DAMAGED_LIBRARY, other_path);
    for (long k = 0; k < second.count; ++k) {
        if (!catalog_read_entry(in2, entry)) return fail(DAMAGED_LIBRARY, other_path);
        if (!present.count(entry_name(entry))) ++unique;
    }
    if (unique == 0) return fail(NO_UNIQUE_ENTRIES);
    // The new library, and the slides taken from the second one until they
    // are appended, both beside the first library.
    NewFile temp, taken;
    if (Fault fault = create_temporary(temp, path)) return *fault;
    if (Fault fault = create_temporary(taken, path)) return *fault;
    std::FILE* out = temp.file.get();
    if (Fault fault = copy_header(in, path, out)) return *fault;

    ui.status("Updating catalog...");
    const std::uint64_t new_data_start = directory_end_for(static_cast<std::uint64_t>(first.count) + unique);
    if (!catalog_rewind(in)) return fail(DAMAGED_LIBRARY, path);
    for (long k = 0; k < first.count; ++k) {
        if (!catalog_read_entry(in, entry)) return fail(DAMAGED_LIBRARY, path);
        if (Fault fault = write_entry_at(entry, entry.offset - first.data_start + new_data_start, out, path)) {
            return *fault;
        }
    }

    std::uint64_t running = new_data_start + first.data_size();
    // Taken slides that lie one after another in the second library are copied
    // in one piece.
    SlideExtent pending;
    auto take_pending = [&]() -> Fault {
        if (pending.size() == 0) return std::nullopt;
        return copy_or_fail(in2, pending.start, pending.size(), taken.file.get(), DAMAGED_LIBRARY, other_path,
                            taken.dos_path);
    };
    if (!catalog_rewind(in2) || !catalog_read_entry(in2, entry)) return fail(DAMAGED_LIBRARY, other_path);
    while (!is_end_entry(entry)) {
        std::string name = entry_name(entry);
        auto extent = catalog_entry_extent(in2, entry);  // reads the next entry into `entry`
        if (!extent) return fail(DAMAGED_LIBRARY, other_path);
        if (present.count(name)) {
            ui.status("Duplicate Slide not Added: ", shown_name(name));
            continue;
        }
        // The name as text, without whatever followed its end in the old field.
        if (Fault fault = write_entry_at(make_entry(name, 0), running, out, path)) return *fault;
        ui.status("Adding Slide: ", shown_name(name));
        if (extent->start != pending.end) {
            if (Fault fault = take_pending()) return *fault;
            pending.start = extent->start;
        }
        pending.end = extent->end;
        running += extent->size();
    }
    if (Fault fault = take_pending()) return *fault;
    catalog_write_end(out);

    ui.status("Copying Original Slides...");
    if (Fault fault =
            copy_or_fail(in, first.data_start, first.data_size(), out, DAMAGED_LIBRARY, path, temp.dos_path)) {
        return *fault;
    }
    ui.status("Merging Temporary Files...");
    auto taken_size = stream_length(taken.file.get());
    if (!taken_size || std::ferror(taken.file.get())) return fail(CANT_WRITE_FILE, taken.dos_path);
    if (Fault fault =
            copy_or_fail(taken.file.get(), 0, *taken_size, out, CANT_WRITE_FILE, taken.dos_path, temp.dos_path)) {
        return *fault;
    }
    other->file.reset();
    discard_new_file(taken);
    return replace_library(temp, path);  // while the first library is still open and locked
}

Result<Outcome> list_library(const ListRequest& request, const std::function<void(std::string_view)>& write) {
    constexpr std::size_t WIDE_COLUMN = 12;
    constexpr int WIDE_COLUMNS = 6;
    const std::string path = force_extension(request.library, ".SLB");
    Result<FilePtr> library = open_library(path);
    if (!library) return library.error();
    std::FILE* in = library->get();
    std::string text = "\nSlide files included:\n";
    CatalogEntry entry;
    bool sound = catalog_rewind(in) && catalog_read_entry(in, entry);
    text += "\n     ";
    long shown = 0;
    while (sound && !is_end_entry(entry)) {
        std::string name = shown_name(entry_name(entry));
        text += name;
        ++shown;
        if (!request.wide) {
            text += "\n     ";
        } else {
            if (name.size() < WIDE_COLUMN) text.append(WIDE_COLUMN - name.size(), ' ');
            if (shown % WIDE_COLUMNS == 0) text += "\n     ";
        }
        if (text.size() >= 16384) {  // a long directory is written as it is read
            write(text);
            text.clear();
        }
        sound = catalog_read_entry(in, entry);
    }
    if (request.wide) text += "\n";
    write(text);
    // A directory without its end entry: what could be read is shown, then the fault.
    if (!sound) return fail(DAMAGED_LIBRARY, path);
    return Outcome::Done;
}

}  // namespace navora
