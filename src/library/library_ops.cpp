#include "library/library_ops.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/errors.h"
#include "core/files.h"
#include "core/command_state.h"
#include "library/catalog.h"
#include "platform/console.h"
#include "platform/text_case.h"

namespace navora {
namespace {

constexpr std::uint64_t OFFSET_LIMIT = 0xFFFFFFFFu;  // offsets are 32-bit on file

// Reports and gives false, so that a failure reads `return fail(...)`; in the
// shell report_error returns and the operation must stop.
bool fail(ErrorCode code) {
    report_error(code);
    return false;
}
bool fail(ErrorCode code, std::string_view value) {
    report_error(code, value);
    return false;
}

// ---- bulk copies -----------------------------------------------------------------

// copy_bytes, with the failure reported: a source that ends early is damaged
// (`source_error` names it), a failed write names the file being written.
bool copy_or_report(std::FILE* source, std::uint64_t from, std::uint64_t count, std::FILE* out,
                    ErrorCode source_error, const std::string& source_name, const std::string& out_name) {
    switch (copy_bytes(source, from, count, out)) {
        case Copied::Done: return true;
        case Copied::SourceEnded: return fail(source_error, source_name);
        case Copied::WriteFailed: return fail(CANT_WRITE_FILE, out_name);
    }
    return false;
}

// ---- the rewritten library --------------------------------------------------------

// A library's entry name as it may be shown on a terminal: control characters
// become "?".
std::string shown_name(std::string name) {
    for (char& c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return name;
}

// Reports a library whose directory or header cannot be trusted.
bool fail_damaged(const std::string& path, bool signature_ok) {
    return fail(DAMAGED_LIBRARY, signature_ok ? path : path + NOT_A_LIBRARY);
}

// Opens the library of slot 2 and walks its directory once; reports and gives
// null when it cannot be opened or cannot be trusted. With `for_rewrite` it
// first waits for the library's exclusive lock, which is held until the file
// is closed (after the new library has taken its place): runs that change one
// library take turns, and each starts from what the one before it left.
FilePtr open_checked_library(LibraryLayout& layout, bool for_rewrite) {
    FilePtr library;
    if (for_rewrite) {
        library_path = force_extension(slot(2), ".SLB");
        library = open_locked(library_path);
    } else {
        library = catalog_open(slot(2));
    }
    if (!library) {
        report_error(CANT_OPEN_LIBRARY);
        return nullptr;
    }
    auto checked = catalog_check(library.get());
    if (!checked) {
        fail_damaged(library_path, catalog_signature_ok(library.get()));
        return nullptr;
    }
    layout = *checked;
    return library;
}

// The temporary file of a library rewrite, beside the library.
bool create_temporary(NewFile& temp) {
    return create_new_file(temp, library_path) || fail(CANT_OPEN_TEMPORARY);
}

// The finished temporary file takes the library's place in one rename; the old
// library stays whole until then and whenever this fails.
bool replace_library(NewFile& temp) {
    if (std::fflush(temp.file.get()) != 0 || std::ferror(temp.file.get())) {
        return fail(CANT_WRITE_FILE, temp.dos_path);
    }
    return finish_new_file(temp) || fail(CANT_REPLACE_FILE, library_path);
}

bool copy_header(std::FILE* library, std::FILE* out) {
    char header[LIBRARY_HEADER_SIZE];
    if (std::fseek(library, 0, SEEK_SET) != 0 || std::fread(header, 1, sizeof header, library) != sizeof header) {
        return fail(DAMAGED_LIBRARY, library_path);
    }
    std::fwrite(header, 1, sizeof header, out);  // write errors surface when the file is finished
    return true;
}

// Writes `entry` with its slide at `offset`.
bool write_entry_at(CatalogEntry entry, std::uint64_t offset, std::FILE* out) {
    // The format has 32 bits for an offset: a larger library cannot be written.
    if (offset > OFFSET_LIMIT) return fail(CANT_WRITE_FILE, library_path);
    entry.offset = static_cast<std::uint32_t>(offset);
    catalog_write_entry(out, entry);
    return true;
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

// The slides named by slots `first` and up, in argument order; nothing opened yet.
std::vector<NewSlide> slide_arguments(int first, int last) {
    std::vector<NewSlide> slides;
    for (int i = first; i <= last; ++i) slides.push_back({force_extension(slot(i), ".SLD"), base_name(slot(i)), 0});
    return slides;
}

// Two slides of one operation must not make one entry name: the second could
// never be reached by its name. Reports the first clash.
bool names_unique(const std::vector<NewSlide>& slides) {
    std::unordered_map<std::string, const NewSlide*> seen;
    for (const NewSlide& slide : slides) {
        auto [at, fresh] = seen.emplace(slide.name, &slide);
        if (!fresh) {
            return fail(DUPLICATE_ENTRY_NAME,
                        shown_name(slide.name) + " (" + at->second->path + " and " + slide.path + ")");
        }
    }
    return true;
}

// Writes the directory entries of the new slides from `offset` on, opening each
// slide to take its length.
bool write_slide_entries(std::vector<NewSlide>& slides, std::uint64_t offset, std::FILE* out) {
    for (NewSlide& slide : slides) {
        slide_path = slide.path;
        // An empty name would end the directory there and lose every entry after it.
        if (slide.name.empty()) return fail(CANT_OPEN_SLIDE);
        FilePtr file = dos_open_read(slide_path);
        auto length = file ? stream_length(file.get()) : std::nullopt;
        if (!length) return fail(CANT_OPEN_SLIDE);
        slide.size = *length;
        if (!write_entry_at(make_entry(slide.name, 0), offset, out)) return false;
        offset += slide.size;
    }
    return true;
}

// Copies every new slide whole into the library being written.
bool append_slides(const std::vector<NewSlide>& slides, NewFile& out) {
    for (const NewSlide& slide : slides) {
        slide_path = slide.path;
        show_status("Adding Slide: ", slide_path);
        FilePtr file = dos_open_read(slide_path);
        if (!file) return fail(CANT_OPEN_SLIDE);
        // A slide that changed since its entry was written would not match its offset.
        if (stream_length(file.get()) != slide.size) return fail(DAMAGED_SLIDE, slide_path);
        if (!copy_or_report(file.get(), 0, slide.size, out.file.get(), DAMAGED_SLIDE, slide_path, out.dos_path)) {
            return false;
        }
    }
    return true;
}

// ---- add, delete and update: one rewrite ------------------------------------------

// Add appends slide arguments; delete leaves the entry of slot 3 out; update does
// both, the entry of slot 3 out and the slide of slot 3 appended, in one rewrite
// whose result is that of a delete followed by an add.
enum class Change { Add, Delete, Update };

void rewrite_library(Change change) {
    const bool drops = change != Change::Add;
    LibraryLayout layout;
    FilePtr library = open_checked_library(layout, true);
    if (!library) return;
    std::FILE* in = library.get();

    long dropped = 0;  // number of the entry left out, from 1
    if (drops) {
        show_status("Searching catalog...");
        EntryLookup lookup = catalog_find(in, slot(3));
        dropped = lookup.position;
        switch (lookup.result) {
            case CatalogResult::Found: break;
            case CatalogResult::NotFound: report_error(ENTRY_TO_CHANGE_MISSING); return;
            case CatalogResult::Damaged: report_error(DAMAGED_LIBRARY, library_path); return;
        }
    }
    std::vector<NewSlide> slides = change == Change::Add      ? slide_arguments(3, argument_count - 1)
                                   : change == Change::Update ? slide_arguments(3, 3)
                                                              : std::vector<NewSlide>{};
    if (!names_unique(slides)) return;
    // Every name is checked before anything is written.
    std::unordered_set<std::string> new_names;
    for (const NewSlide& slide : slides) new_names.insert(slide.name);
    if (!new_names.empty()) {
        if (!catalog_rewind(in)) return void(fail(DAMAGED_LIBRARY, library_path));
        CatalogEntry entry;
        for (long k = 1; k <= layout.count; ++k) {
            if (!catalog_read_entry(in, entry)) return void(fail(DAMAGED_LIBRARY, library_path));
            std::string name = entry_name(entry);
            if (k != dropped && new_names.count(name)) return void(fail(SLIDE_ALREADY_IN_LIBRARY, shown_name(name)));
        }
    }
    NewFile temp;
    if (!create_temporary(temp)) return;
    std::FILE* out = temp.file.get();
    if (!copy_header(in, out)) return;

    // Every kept slide moves by the same amount, and those after the dropped one
    // also by its size; the new directory ends where the kept data begin.
    const std::uint64_t kept_entries = static_cast<std::uint64_t>(layout.count) - (drops ? 1 : 0);
    const std::uint64_t new_data_start = directory_end_for(kept_entries + slides.size());
    std::uint64_t dropped_start = 0, dropped_end = 0;
    bool dropped_end_known = !drops;
    if (!catalog_rewind(in)) return void(fail(DAMAGED_LIBRARY, library_path));
    CatalogEntry entry;
    for (long k = 1; k <= layout.count; ++k) {
        if (!catalog_read_entry(in, entry)) return void(fail(DAMAGED_LIBRARY, library_path));
        if (k == dropped) {
            show_status("Deleting Slide: ", shown_name(entry_name(entry)));
            dropped_start = entry.offset;
            continue;
        }
        if (k > dropped && !dropped_end_known) {
            dropped_end = entry.offset;
            dropped_end_known = true;
        }
        std::uint64_t removed = k > dropped ? dropped_end - dropped_start : 0;
        if (!write_entry_at(entry, entry.offset - removed - layout.data_start + new_data_start, out)) return;
    }
    if (!dropped_end_known) dropped_end = layout.file_length;  // the dropped slide was the last

    std::uint64_t kept_data = layout.data_size() - (dropped_end - dropped_start);
    if (drops) show_status("Scrunching up slides...");
    if (!slides.empty()) {
        show_status("Updating Catalog...");
        if (!write_slide_entries(slides, new_data_start + kept_data, out)) return;
    }
    catalog_write_end(out);
    if (!slides.empty()) show_status("Copying original slides...");
    if (layout.count > 0) {
        std::uint64_t before = drops ? dropped_start : layout.file_length;
        if (!copy_or_report(in, layout.data_start, before - layout.data_start, out, DAMAGED_LIBRARY, library_path,
                            temp.dos_path)) {
            return;
        }
        if (drops && !copy_or_report(in, dropped_end, layout.file_length - dropped_end, out, DAMAGED_LIBRARY,
                                     library_path, temp.dos_path)) {
            return;
        }
    }
    if (!append_slides(slides, temp)) return;
    replace_library(temp);  // while the library is still open and locked
}

// ---- extraction ---------------------------------------------------------------------

// Where extracted slides go: the directory of slot 0 (beside the program on the
// command line, the shell's directory in the shell), listed once with its names
// in upper case. A name not in the listing exists in no spelling and is created
// as written; looking each new name up on its own would read the directory
// again for every slide of an explode.
struct OutputDirectory {
    std::string dos;   // as slot 0 gives it, for messages and questions
    std::string host;  // resolved; empty for the current directory
    std::unordered_set<std::string> names;
    // The overwrite answers given in this run, by file: two entries of one name
    // land in one file, and the user is not asked about it twice.
    std::unordered_map<std::string, bool> answers;
};

OutputDirectory list_output_directory() {
    OutputDirectory out;
    out.dos = directory_part(slot(0));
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

enum class Extracted { Done, Declined, Damaged, Failed };

// Reports, and gives Failed.
Extracted failed(ErrorCode code) {
    report_error(code);
    return Extracted::Failed;
}
Extracted failed(ErrorCode code, std::string_view value) {
    report_error(code, value);
    return Extracted::Failed;
}

// Extracts the slide of `entry`, read with the stream just after that entry.
// Afterwards the next entry is in `entry` and the stream after it.
// An entry whose slide is empty or ends before its end record gives Damaged
// (not reported, nothing written); every other failure is reported.
Extracted extract_current(std::FILE* library, CatalogEntry& entry, OutputDirectory& directory) {
    std::string name = entry_name(entry);
    show_status("Extracting Slide: ", shown_name(name));
    auto extent = catalog_entry_extent(library, entry);
    if (!extent) return failed(DAMAGED_LIBRARY, library_path);
    if (!catalog_slide_complete(library, *extent)) return Extracted::Damaged;
    // The slide is written beside its name and renamed only when complete: an
    // old slide of that name stays whole until then, and a break leaves none.
    NewFile out;
    bool replacing = true;
    if (entry_mode) {
        // Always written, over whatever holds the name: it is the shell's own
        // temporary name, so a link there is replaced, never followed.
        slide_path = ENTRY_SLIDE_FILE;
        if (!create_new_file_at(out, slide_path, host_path(slide_path))) {
            return failed(CANT_OPEN_NEW_SLIDE);
        }
    } else {
        std::string file = extracted_file_name(name);
        slide_path = directory.dos + file;
        std::string key = upper_ascii(file);
        if (directory.names.count(key)) {
            // Something holds the name: a slide to replace (after a yes), or
            // what no slide can replace (a directory).
            if (!create_new_file(out, slide_path)) return failed(CANT_OPEN_NEW_SLIDE);
            auto given = directory.answers.find(key);
            bool yes = given != directory.answers.end() ? given->second : confirm_overwrite(slide_path);
            directory.answers[key] = yes;
            if (!yes) return Extracted::Declined;  // nothing written for it
        } else {
            if (!create_new_file_at(out, slide_path, directory.host + file)) {
                return failed(CANT_OPEN_NEW_SLIDE);
            }
            directory.names.insert(key);
            replacing = false;
        }
    }
    if (!copy_or_report(library, extent->start, extent->size(), out.file.get(), DAMAGED_LIBRARY, library_path,
                        slide_path)) {
        return Extracted::Failed;
    }
    if (std::fflush(out.file.get()) != 0 || std::ferror(out.file.get())) {
        return failed(CANT_WRITE_FILE, slide_path);
    }
    // A fresh copy of bytes that stay in the library need not wait for the
    // disk; a slide that replaces another must.
    if (!finish_new_file(out, replacing)) {
        return failed(replacing ? CANT_REPLACE_FILE : CANT_WRITE_FILE, slide_path);
    }
    return Extracted::Done;
}

// The damaged-library message for entries that could not be extracted.
std::string damaged_entries(const std::vector<std::string>& names) {
    constexpr std::size_t SHOWN = 10;
    std::string text = library_path + (names.size() == 1 ? " (entry " : " (entries ");
    for (std::size_t i = 0; i < names.size() && i < SHOWN; ++i) text += (i > 0 ? ", " : "") + shown_name(names[i]);
    if (names.size() > SHOWN) text += " and " + std::to_string(names.size() - SHOWN) + " more";
    return text + (names.size() == 1 ? " is" : " are") + " empty or cut short)";
}

// Extracts the entry of slot 3, or every entry when `every`. Explode goes on
// past damaged entries and reports them all at the end.
bool extract(bool every) {
    LibraryLayout layout;
    FilePtr library = open_checked_library(layout, false);
    if (!library) return false;
    std::FILE* in = library.get();
    show_status("Searching catalog...");
    if (every) {
        if (layout.count == 0) return fail(ENTRY_TO_EXTRACT_MISSING);
        CatalogEntry entry;
        if (!catalog_rewind(in) || !catalog_read_entry(in, entry)) return fail(DAMAGED_LIBRARY, library_path);
        OutputDirectory directory = list_output_directory();
        std::vector<std::string> damaged;
        while (!is_end_entry(entry)) {
            std::string name = entry_name(entry);
            Extracted done = extract_current(in, entry, directory);
            if (done == Extracted::Failed) return false;
            if (done == Extracted::Damaged) damaged.push_back(name);
        }
        sync_directory_of(directory.host.empty() ? std::string("./") : directory.host);
        return damaged.empty() || fail(DAMAGED_LIBRARY, damaged_entries(damaged));
    }
    EntryLookup lookup = catalog_find(in, slot(3));
    switch (lookup.result) {
        case CatalogResult::Found: {
            std::string name = entry_name(lookup.entry);
            OutputDirectory directory = list_output_directory();
            switch (extract_current(in, lookup.entry, directory)) {
                case Extracted::Done:
                case Extracted::Declined: return true;
                case Extracted::Damaged: return fail(DAMAGED_LIBRARY, damaged_entries({name}));
                case Extracted::Failed: return false;
            }
            return false;
        }
        case CatalogResult::NotFound: return fail(ENTRY_TO_EXTRACT_MISSING);
        case CatalogResult::Damaged: return fail_damaged(library_path, catalog_signature_ok(in));
    }
    return false;
}

// ---- merge ----------------------------------------------------------------------------

void merge() {
    LibraryLayout first;
    FilePtr library = open_checked_library(first, true);
    if (!library) return;
    slide_path = force_extension(slot(3), ".SLB");
    FilePtr other = dos_open_read(slide_path);
    if (!other) return void(fail(CANT_OPEN_SECOND_LIBRARY));
    auto checked = catalog_check(other.get());
    if (!checked) return void(fail_damaged(slide_path, catalog_signature_ok(other.get())));
    const LibraryLayout second = *checked;
    std::FILE* in = library.get();
    std::FILE* in2 = other.get();

    // The first library's names, looked up once for every entry of the second.
    std::unordered_set<std::string> present;
    CatalogEntry entry;
    if (!catalog_rewind(in)) return void(fail(DAMAGED_LIBRARY, library_path));
    for (long k = 0; k < first.count; ++k) {
        if (!catalog_read_entry(in, entry)) return void(fail(DAMAGED_LIBRARY, library_path));
        present.insert(entry_name(entry));
    }
    std::uint64_t unique = 0;
    if (!catalog_rewind(in2)) return void(fail(DAMAGED_LIBRARY, slide_path));
    for (long k = 0; k < second.count; ++k) {
        if (!catalog_read_entry(in2, entry)) return void(fail(DAMAGED_LIBRARY, slide_path));
        if (!present.count(entry_name(entry))) ++unique;
    }
    if (unique == 0) return void(fail(NO_UNIQUE_ENTRIES));
    // The new library, and the slides taken from the second one until they
    // are appended, both beside the first library.
    NewFile temp, taken;
    if (!create_temporary(temp) || !create_temporary(taken)) return;
    std::FILE* out = temp.file.get();
    if (!copy_header(in, out)) return;

    show_status("Updating catalog...");
    const std::uint64_t new_data_start = directory_end_for(static_cast<std::uint64_t>(first.count) + unique);
    if (!catalog_rewind(in)) return void(fail(DAMAGED_LIBRARY, library_path));
    for (long k = 0; k < first.count; ++k) {
        if (!catalog_read_entry(in, entry)) return void(fail(DAMAGED_LIBRARY, library_path));
        if (!write_entry_at(entry, entry.offset - first.data_start + new_data_start, out)) return;
    }

    std::uint64_t running = new_data_start + first.data_size();
    // Taken slides that lie one after another in the second library are copied
    // in one piece.
    SlideExtent pending;
    auto take_pending = [&] {
        return pending.size() == 0 || copy_or_report(in2, pending.start, pending.size(), taken.file.get(),
                                                     DAMAGED_LIBRARY, slide_path, taken.dos_path);
    };
    if (!catalog_rewind(in2) || !catalog_read_entry(in2, entry)) return void(fail(DAMAGED_LIBRARY, slide_path));
    while (!is_end_entry(entry)) {
        std::string name = entry_name(entry);
        auto extent = catalog_entry_extent(in2, entry);  // reads the next entry into `entry`
        if (!extent) return void(fail(DAMAGED_LIBRARY, slide_path));
        if (present.count(name)) {
            show_status("Duplicate Slide not Added: ", shown_name(name));
            continue;
        }
        // The name as text, without whatever followed its end in the old field.
        if (!write_entry_at(make_entry(name, 0), running, out)) return;
        show_status("Adding Slide: ", shown_name(name));
        if (extent->start != pending.end) {
            if (!take_pending()) return;
            pending.start = extent->start;
        }
        pending.end = extent->end;
        running += extent->size();
    }
    if (!take_pending()) return;
    catalog_write_end(out);

    show_status("Copying Original Slides...");
    if (!copy_or_report(in, first.data_start, first.data_size(), out, DAMAGED_LIBRARY, library_path, temp.dos_path)) {
        return;
    }
    show_status("Merging Temporary Files...");
    auto taken_size = stream_length(taken.file.get());
    if (!taken_size || std::ferror(taken.file.get())) return void(fail(CANT_WRITE_FILE, taken.dos_path));
    if (!copy_or_report(taken.file.get(), 0, *taken_size, out, CANT_WRITE_FILE, taken.dos_path, temp.dos_path)) {
        return;
    }
    other.reset();
    discard_new_file(taken);
    replace_library(temp);  // while the first library is still open and locked
}

// ---- listing --------------------------------------------------------------------------

constexpr std::size_t WIDE_COLUMN = 12;
constexpr int WIDE_COLUMNS = 6;

void list(bool wide) {
    FilePtr library = open_library(slot(2));
    if (!library) return;
    std::FILE* in = library.get();
    std::string text = "\nSlide files included:\n";
    CatalogEntry entry;
    bool sound = catalog_rewind(in) && catalog_read_entry(in, entry);
    text += "\n     ";
    long shown = 0;
    while (sound && !is_end_entry(entry)) {
        std::string name = shown_name(entry_name(entry));
        text += name;
        ++shown;
        if (!wide) {
            text += "\n     ";
        } else {
            if (name.size() < WIDE_COLUMN) text.append(WIDE_COLUMN - name.size(), ' ');
            if (shown % WIDE_COLUMNS == 0) text += "\n     ";
        }
        if (text.size() >= 16384) {  // a long directory is written as it is read
            console_write(text);
            text.clear();
        }
        sound = catalog_read_entry(in, entry);
    }
    if (wide) text += "\n";
    console_write(text);
    // A directory without its end entry: what could be read is shown, then the fault.
    if (!sound) report_error(DAMAGED_LIBRARY, library_path);
}

}  // namespace

// ---- the operations ---------------------------------------------------------------------

void create_library() {
    if (!argument_count_in(4, 32767)) return;
    std::vector<NewSlide> slides = slide_arguments(3, argument_count - 1);
    if (!names_unique(slides)) return;
    library_path = force_extension(slot(2), ".SLB");
    // Built beside the library and moved into place whole: a slide that cannot
    // be read leaves any old library of that name as it was and no part-written
    // file. A name that no file may take (a directory, a FIFO) is refused first.
    NewFile temp;
    if (!create_new_file(temp, library_path)) return void(fail(CANT_OPEN_LIBRARY));
    if (!confirm_overwrite(library_path)) {
        if (!menu_mode) end_program(2);
        return;
    }
    // An old library of that name is replaced in turn with the runs that change it.
    FilePtr old = open_locked(library_path);
    std::FILE* out = temp.file.get();
    show_status("Building catalog...");
    std::fwrite(LIBRARY_SIGNATURE, 1, LIBRARY_HEADER_SIZE, out);
    if (!write_slide_entries(slides, directory_end_for(slides.size()), out)) return;
    catalog_write_end(out);
    if (!append_slides(slides, temp)) return;
    replace_library(temp);
}

void add_slides() {
    if (argument_count_in(4, 32767)) rewrite_library(Change::Add);
}

void delete_entry() {
    if (argument_count_in(4, 4)) rewrite_library(Change::Delete);
}

void extract_entries() {
    bool every = command_option() == 'X';
    int wanted = every ? 3 : 4;
    if (argument_count_in(wanted, wanted)) extract(every);
}

void remove_entry() {
    // Extraction needs an entry argument; the delete step checks for extra ones.
    if (argument_count < 4) return void(fail(WRONG_ARGUMENT_COUNT));
    error_reported = false;
    if (!extract(false) || error_reported) return;
    delete_entry();
}

void update_entry() {
    if (argument_count_in(4, 4)) rewrite_library(Change::Update);
}

void merge_libraries() {
    if (argument_count_in(4, 4)) merge();
}

void list_library() {
    if (argument_count_in(3, 3)) list(command_option() == 'W');
}

}  // namespace navora
