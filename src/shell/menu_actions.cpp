#include "shell/menu_actions.h"

#include <functional>
#include <initializer_list>
#include <new>

#include "convert/converters.h"
#include "display/display_ops.h"
#include "core/errors.h"
#include "platform/files.h"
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

std::string library_operand(const Shell& shell) { return strip_extension(shell.selected_library); }
std::string slide_operand(const Shell& shell) { return strip_extension(shell.selected_slide); }

// Shows an operation's failure in the error box, and closes the status
// window; a declined overwrite is no failure: the action just ends.
void finish(ShellWindows& windows, const Result<Outcome>& result) {
    if (!result) windows.report(result.error());
    windows.status("");
}

// After Delete Entry and Remove Entry, failed or not: the entry is gone or
// no longer to be trusted, so nothing stays selected.
void forget_entry(Shell& shell) {
    shell.selected_entry = NONE_SELECTED;
    refresh_menu_states(shell);
    show_current_settings(shell);
}

}  // namespace

// ---- library operations -------------------------------------------------------

void add_slide_action(Shell& shell) {
    finish(shell.windows, add_slides({library_operand(shell), {slide_operand(shell)}}, shell.windows));
}

void update_entry_action(Shell& shell) {
    // The slide goes in with its extension: update forces ".SLD" on it anyway.
    finish(shell.windows, update_entry({library_operand(shell), shell.selected_slide}, shell.windows));
}

void delete_entry_action(Shell& shell) {
    finish(shell.windows, delete_entry({library_operand(shell), shell.selected_entry}, shell.windows));
    forget_entry(shell);
}

// Extracted slides go into the shell's directory.
void extract_entry_action(Shell& shell) {
    ExtractRequest request{.library = library_operand(shell), .entry = shell.selected_entry, .directory = shell.default_dir};
    finish(shell.windows, extract_entries(request, shell.windows));
}

void remove_entry_action(Shell& shell) {
    finish(shell.windows, remove_entry({library_operand(shell), shell.selected_entry, shell.default_dir}, shell.windows));
    forget_entry(shell);
}

void explode_library_action(Shell& shell) {
    ExtractRequest request{.library = library_operand(shell), .every = true, .directory = shell.default_dir};
    finish(shell.windows, extract_entries(request, shell.windows));
}

void merge_libraries_action(Shell& shell) {
    std::string typed;
    if (!shell.windows.read_line("Library to merge in: ", 79, typed)) return;
    finish(shell.windows, merge_libraries({library_operand(shell), typed}, shell.windows));
}

void create_library_action(Shell& shell) {
    std::string typed;
    if (!shell.windows.read_line("Library to create: ", 79, typed)) return;
    finish(shell.windows, create_library({strip_extension(typed), {slide_operand(shell)}}, shell.windows));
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

bool entry_names_or_message(ShellWindows& windows, const std::string& library, std::vector<std::string>& names) {
    switch (read_entry_names(library, names)) {
        case NamesRead::Done: return true;
        case NamesRead::CantOpen: windows.message_box("Can't open library!"); return false;
        case NamesRead::NoMemory: windows.message_box("Not enough memory!"); return false;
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

void print_listing(Shell& shell) {
    ShellWindows& windows = shell.windows;
    windows.status("Printing...");
    std::vector<std::string> names;
    if (read_entry_names(shell.selected_library, names) == NamesRead::CantOpen) {
        windows.status("");
        windows.message_box("Can't open library!");
        return;
    }
    std::string text = library_listing_text(shell.selected_library, names);
    if (!bios_printer_available(PRINTER_DEVICE)) {
        bios_printer_release(PRINTER_DEVICE);
        windows.status("");
        windows.report(fail(CANT_OPEN_PRINTER_PORT));
        return;
    }
    for (char c : text) {
        if (!bios_print_character(PRINTER_DEVICE, static_cast<std::uint8_t>(c))) break;
    }
    bool printed = bios_printer_release(PRINTER_DEVICE);
    windows.status("");
    // A printer that gave up part-way is said so, never passed over.
    if (!printed) windows.report(fail(CANT_WRITE_FILE, "LPT1"));
}

void show_listing(Shell& shell) {
    ShellWindows& windows = shell.windows;
    std::vector<std::string> names;
    if (!entry_names_or_message(windows, shell.selected_library, names)) return;
    windows.pick_list(4, 8, 16, 72, names, 0, shell.selected_library);
}

}  // namespace

void list_library_action(Shell& shell) {
    int choice = shell.windows.pick_list(11, 38, 14, 51, {"To Printer", "To Screen"}, 0);
    if (choice == 0) print_listing(shell);
    if (choice == 1) show_listing(shell);
}

// ---- graphics operations ----------------------------------------------------------

namespace {

using DisplayOperation = std::function<Result<Outcome>(const Options&, DisplayState&)>;

// Runs a display operation with the text screen saved and the help key off; a
// failure shows in the error box.
void run_on_graphics_screen(Shell& shell, const DisplayOperation& operation) {
    if (!shell.windows.leave_text_screen()) {
        shell.windows.message_box("Not Enough Memory!");
        return;
    }
    Result<Outcome> result = operation(shell.options, shell.display);
    if (!result) shell.windows.report(result.error());
    if (graphics_is_open()) close_graph();  // whatever way the operation ended
    shell.windows.return_to_text_screen();
    shell.windows.status("");
}

// Gyroview, after which the shell's menus take the mouse back on the text screen.
void view_in_gyroview(Shell& shell, const SlideSource& source) {
    run_on_graphics_screen(shell, [&source](const Options& options, DisplayState& display) {
        Result<Outcome> viewed = gyroview({source, TitleForm::Shell}, options, display);
        if (viewed && *viewed == Outcome::Done && display.mouse_present) mouse_reset();
        return viewed;
    });
}

// Output: drawn at the whole screen and printed at once.
void print_slide(Shell& shell, const SlideSource& source) {
    run_on_graphics_screen(shell, [&source](const Options& options, DisplayState& display) {
        return show_slide({source, "-", "", true, TitleForm::Shell}, options, display);
    });
}

}  // namespace

void browse_library_action(Shell& shell) {
    run_on_graphics_screen(shell, [&shell](const Options& options, DisplayState& display) {
        return flip_library({library_operand(shell), "", TitleForm::Shell}, options, shell.windows, display);
    });
}

void show_slide_action(Shell& shell) { view_in_gyroview(shell, {slide_operand(shell), std::nullopt}); }

void view_entry_action(Shell& shell) { view_in_gyroview(shell, {library_operand(shell), shell.selected_entry}); }

void print_slide_action(Shell& shell) { print_slide(shell, {slide_operand(shell), std::nullopt}); }

void print_entry_action(Shell& shell) {
    print_slide(shell, {library_operand(shell), shell.selected_entry});
    // Printing after a display is off afterwards, whatever it was before.
    shell.options.print_after_display = 0;
}

// ---- converters ------------------------------------------------------------------

namespace {

using Converter = Result<Outcome> (*)(const ConvertRequest&, const Options&, Interaction&);

void convert_slide(Shell& shell, const char* status, Converter convert) {
    shell.windows.status(status);
    const std::string slide = slide_operand(shell);
    finish(shell.windows, convert({slide, slide}, shell.options, shell.windows));
}

void convert_slide_form(Shell& shell, SlideForm form) {
    finish(shell.windows, convert_slide_format({slide_operand(shell), form}, shell.windows));
}

// The entry is extracted into ENTRY_SLIDE_FILE, converted from there, the
// output named after the entry, and the file removed again, whatever happened:
// it never stays behind, a Ctrl-Break included.
void convert_entry(Shell& shell, const char* status, Converter convert) {
    struct Removal {
        std::string host = host_path(ENTRY_SLIDE_FILE);
        bool written = false;
        Removal() { remove_on_break(host); }
        ~Removal() {
            if (written) dos_remove(ENTRY_SLIDE_FILE);
            keep_on_break(host);
        }
    } removal;
    ShellWindows& ui = shell.windows;
    ExtractRequest request{.library = library_operand(shell), .entry = shell.selected_entry, .into_file = ENTRY_SLIDE_FILE};
    Result<Outcome> extracted = extract_entries(request, ui);
    if (!extracted) ui.report(extracted.error());
    // A failed extraction has removed its own file; a file of that name that
    // it never wrote is left alone.
    removal.written = extracted.has_value();
    Result<Outcome> converted = Outcome::Done;
    if (removal.written) {
        ui.status(status);
        converted = convert({ENTRY_SLIDE_FILE, shell.selected_entry}, shell.options, ui);
    }
    finish(ui, converted);
}

}  // namespace

void slide_to_dxf_action(Shell& shell) { convert_slide(shell, "Generating DXF File...", write_dxf); }
void slide_to_hpgl_action(Shell& shell) { convert_slide(shell, "Generating HPGL File...", write_hpgl); }
void entry_to_dxf_action(Shell& shell) { convert_entry(shell, "Generating DXF File...", write_dxf); }
void entry_to_hpgl_action(Shell& shell) { convert_entry(shell, "Generating HPGL File...", write_hpgl); }
void slide_to_new_format_action(Shell& shell) { convert_slide_form(shell, SlideForm::New); }
void slide_to_old_format_action(Shell& shell) { convert_slide_form(shell, SlideForm::Old); }

}  // namespace navora
