#include "shell/menu_actions.h"

#include <functional>
#include <initializer_list>
#include <new>

#include "convert/converters.h"
#include "display/display_ops.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/command_state.h"
#include "core/settings.h"
#include "library/catalog.h"
#include "library/library_ops.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "screen/graphics.h"
#include "platform/printer_port.h"
#include "shell/shell.h"
#include "shell/shell_windows.h"

namespace navora {

namespace {

std::string library_operand() { return strip_extension(selected_library); }
std::string slide_operand() { return strip_extension(selected_slide); }

void close_status() { shell_interaction().status(""); }

// Shows an operation's failure in the error box; a declined overwrite is no
// failure: the action just ends.
void report_failure(const Result<Outcome>& result) {
    if (!result) shell_interaction().report(result.error());
}

// After Delete Entry and Remove Entry, failed or not: the entry is gone or
// no longer to be trusted, so nothing stays selected.
void forget_entry() {
    selected_entry = NONE_SELECTED;
    refresh_menu_states();
    show_current_settings();
}

}  // namespace

// ---- library operations -------------------------------------------------------

void add_slide_action() {
    report_failure(add_slides({library_operand(), {slide_operand()}}, shell_interaction()));
    close_status();
}

void update_entry_action() {
    // The slide goes in with its extension: update forces ".SLD" on it anyway.
    report_failure(update_entry({library_operand(), selected_slide}, shell_interaction()));
    close_status();
}

void delete_entry_action() {
    report_failure(delete_entry({library_operand(), selected_entry}, shell_interaction()));
    close_status();
    forget_entry();
}

// Extracted slides go into the shell's directory.
void extract_entry_action() {
    ExtractRequest request{.library = library_operand(), .entry = selected_entry, .directory = default_dir};
    report_failure(extract_entries(request, shell_interaction()));
    close_status();
}

void remove_entry_action() {
    report_failure(remove_entry({library_operand(), selected_entry, default_dir}, shell_interaction()));
    close_status();
    forget_entry();
}

void explode_library_action() {
    ExtractRequest request{.library = library_operand(), .every = true, .directory = default_dir};
    report_failure(extract_entries(request, shell_interaction()));
    close_status();
}

void merge_libraries_action() {
    std::string typed;
    if (!read_line_window("Library to merge in: ", 79, typed)) return;
    report_failure(merge_libraries({library_operand(), typed}, shell_interaction()));
    close_status();
}

void create_library_action() {
    std::string typed;
    if (!read_line_window("Library to create: ", 79, typed)) return;
    report_failure(create_library({strip_extension(typed), {slide_operand()}}, shell_interaction()));
    close_status();
}

// ---- the entry names and the listing -------------------------------------------

NamesRead read_entry_names(const std::string& library, std::vector<std::string>& names) {
    names.clear();
    FilePtr file = dos_open_read(library);
    // A file that is no slide library has no entries to show.
    if (!file || !catalog_signature_ok(file.get()) || !catalog_rewind(file.get())) return NamesRead::CantOpen;
    try {
        // A directory read in one piece of stream buffer per many entries.
        std::setvbuf(file.get(), nullptr, _IOFBF, 1 << 16);
        CatalogEntry entry;
        while (catalog_read_entry(file.get(), entry) && !is_end_entry(entry)) names.push_back(entry_name(entry));
    } catch (const std::bad_alloc&) {
        names.clear();
        names.shrink_to_fit();
        return NamesRead::NoMemory;
    }
    return NamesRead::Done;
}

bool entry_names_or_message(const std::string& library, std::vector<std::string>& names) {
    switch (read_entry_names(library, names)) {
        case NamesRead::Done: return true;
        case NamesRead::CantOpen: message_box("Can't open library!"); return false;
        case NamesRead::NoMemory: message_box("Not enough memory!"); return false;
    }
    return false;
}

std::string library_listing_text(const std::string& library, const std::vector<std::string>& names) {
    constexpr const char* NEW_LINE = "\r\n";
    constexpr std::size_t COLUMN = 12;
    std::string text = "Listing of Slide Library: " + library;
    text.append(NEW_LINE).append(NEW_LINE).append("     ");
    std::size_t in_line = 0;
    for (const std::string& name : names) {
        text += name;
        if (name.size() < COLUMN) text.append(COLUMN - name.size(), ' ');
        if (++in_line == 6) {
            text.append(NEW_LINE).append("     ");
            in_line = 0;
        }
    }
    text += '\f';
    return text;
}

namespace {

constexpr int PRINTER_DEVICE = 0;  // the DOS printer device is LPT1

void print_listing() {
    shell_interaction().status("Printing...");
    std::vector<std::string> names;
    if (read_entry_names(selected_library, names) == NamesRead::CantOpen) {
        close_status();
        message_box("Can't open library!");
        return;
    }
    std::string text = library_listing_text(selected_library, names);
    if (!bios_printer_available(PRINTER_DEVICE)) {
        bios_printer_release(PRINTER_DEVICE);
        close_status();
        shell_interaction().report(fail(CANT_OPEN_PRINTER_PORT));
        return;
    }
    for (char c : text) {
        if (!bios_print_character(PRINTER_DEVICE, static_cast<std::uint8_t>(c))) break;
    }
    bool printed = bios_printer_release(PRINTER_DEVICE);
    close_status();
    // A printer that gave up part-way is said so, never passed over.
    if (!printed) shell_interaction().report(fail(CANT_WRITE_FILE, "LPT1"));
}

void show_listing() {
    std::vector<std::string> names;
    if (!entry_names_or_message(selected_library, names)) return;
    shell_pick_list(4, 8, 16, 72, names, 0, selected_library);
}

}  // namespace

void list_library_action() {
    int choice = shell_pick_list(11, 38, 14, 51, {"To Printer", "To Screen"}, 0);
    if (choice == 0) print_listing();
    if (choice == 1) show_listing();
}

// ---- graphics operations ----------------------------------------------------------

namespace {

// What one display leaves for the next while the shell runs.
DisplayState& shell_display() {
    static DisplayState display;
    return display;
}

using DisplayOperation = std::function<Result<Outcome>(const Options&, DisplayState&)>;

// Runs a display operation with the text screen saved and the help key off; a
// failure shows in the error box.
void run_on_graphics_screen(const DisplayOperation& operation) {
    if (!leave_text_screen()) {
        message_box("Not Enough Memory!");
        return;
    }
    Result<Outcome> result = operation(working_options(), shell_display());
    if (!result) shell_interaction().report(result.error());
    if (graphics_is_open()) close_graph();  // whatever way the operation ended
    return_to_text_screen();
    close_status();
}

// Gyroview, after which the shell's menus take the mouse back on the text screen.
void view_in_gyroview(const SlideSource& source) {
    run_on_graphics_screen([&source](const Options& options, DisplayState& display) {
        Result<Outcome> viewed = gyroview({source, TitleForm::Shell}, options, display);
        if (viewed && *viewed == Outcome::Done && display.mouse_present) mouse_reset();
        return viewed;
    });
}

// Output: drawn at the whole screen and printed at once.
void print_slide(const SlideSource& source) {
    run_on_graphics_screen([&source](const Options& options, DisplayState& display) {
        return show_slide({source, "-", "", true, TitleForm::Shell}, options, display);
    });
}

}  // namespace

void browse_library_action() {
    run_on_graphics_screen([](const Options& options, DisplayState& display) {
        return flip_library({library_operand(), "", TitleForm::Shell}, options, shell_interaction(), display);
    });
}

void show_slide_action() { view_in_gyroview({slide_operand(), std::nullopt}); }

void view_entry_action() { view_in_gyroview({library_operand(), selected_entry}); }

void print_slide_action() { print_slide({slide_operand(), std::nullopt}); }

void print_entry_action() {
    print_slide({library_operand(), selected_entry});
    // The working flag of printing after a display is 0 afterwards, whatever
    // it was before.
    print_after_display = 0;
}

// ---- converters ------------------------------------------------------------------

namespace {

using Converter = Result<Outcome> (*)(const ConvertRequest&, const Options&, Interaction&);

void convert_slide(const char* status, Converter convert) {
    ShellInteraction& ui = shell_interaction();
    ui.status(status);
    const std::string slide = slide_operand();
    report_failure(convert({slide, slide}, working_options(), ui));
    ui.status("");
}

void convert_slide_form(SlideForm form) {
    report_failure(convert_slide_format({slide_operand(), form}, shell_interaction()));
    shell_interaction().status("");
}

// The entry is extracted into ENTRY_SLIDE_FILE, converted from there, the
// output named after the entry, and the file removed again, whatever happened:
// it never stays behind, a Ctrl-Break included.
void convert_entry(const char* status, Converter convert) {
    struct Removal {
        std::string host = host_path(ENTRY_SLIDE_FILE);
        bool written = false;
        Removal() { remove_on_break(host); }
        ~Removal() {
            if (written) dos_remove(ENTRY_SLIDE_FILE);
            keep_on_break(host);
        }
    } removal;
    ShellInteraction& ui = shell_interaction();
    ExtractRequest request{.library = library_operand(), .entry = selected_entry, .into_file = ENTRY_SLIDE_FILE};
    Result<Outcome> extracted = extract_entries(request, ui);
    report_failure(extracted);
    // A failed extraction has removed its own file; a file of that name that
    // it never wrote is left alone.
    removal.written = extracted.has_value();
    if (removal.written) {
        ui.status(status);
        report_failure(convert({ENTRY_SLIDE_FILE, selected_entry}, working_options(), ui));
    }
    ui.status("");
}

}  // namespace

void slide_to_dxf_action() { convert_slide("Generating DXF File...", write_dxf); }
void slide_to_hpgl_action() { convert_slide("Generating HPGL File...", write_hpgl); }
void entry_to_dxf_action() { convert_entry("Generating DXF File...", write_dxf); }
void entry_to_hpgl_action() { convert_entry("Generating HPGL File...", write_hpgl); }
void slide_to_new_format_action() { convert_slide_form(SlideForm::New); }
void slide_to_old_format_action() { convert_slide_form(SlideForm::Old); }

}  // namespace navora
