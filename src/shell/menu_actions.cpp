#include "shell/menu_actions.h"

#include <initializer_list>
#include <new>

#include "convert/converters.h"
#include "display/display_ops.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/command_state.h"
#include "library/catalog.h"
#include "library/library_ops.h"
#include "platform/dos_files.h"
#include "screen/graphics.h"
#include "platform/printer_port.h"
#include "shell/shell.h"
#include "shell/shell_windows.h"

namespace navora {

namespace {

// Writes slot 0 (the shell's directory, where extraction writes its slides),
// then slots 1, 2, ... from `texts`, and the count. Slots not named keep what
// they hold; an empty text in the list empties its slot.
void fill_slots(std::initializer_list<std::string> texts, int count) {
    slot(0) = default_dir;
    int index = 1;
    for (const std::string& text : texts) slot(index++) = text;
    argument_count = static_cast<std::int16_t>(count);
    error_reported = false;
}

std::string library_operand() { return strip_extension(selected_library); }
std::string slide_operand() { return strip_extension(selected_slide); }

void close_status() { show_status(""); }

// After Delete Entry and Remove Entry, failed or not: the entry is gone or
// no longer to be trusted, so nothing stays selected.
void forget_entry(Shell& shell) {
    selected_entry = NONE_SELECTED;
    refresh_menu_states(shell);
    show_current_settings(shell);
}

}  // namespace

// ---- library operations -------------------------------------------------------

void add_slide_action(Shell&) {
    fill_slots({"A", library_operand(), slide_operand()}, 4);
    add_slides();
    close_status();
}

void update_entry_action(Shell&) {
    // The slide goes in with its extension: update forces ".SLD" on it anyway.
    fill_slots({"U", library_operand(), selected_slide}, 4);
    update_entry();
    close_status();
}

void delete_entry_action(Shell& shell) {
    fill_slots({"D", library_operand(), selected_entry}, 4);
    delete_entry();
    close_status();
    forget_entry(shell);
}

void extract_entry_action(Shell&) {
    fill_slots({"E", library_operand(), selected_entry}, 4);
    extract_entries();
    close_status();
}

void remove_entry_action(Shell& shell) {
    // The shell runs the two steps itself, with the letter of the first. A
    // declined overwrite is no failure: the entry is still deleted.
    fill_slots({"E", library_operand(), selected_entry}, 4);
    extract_entries();
    if (!error_reported) delete_entry();
    close_status();
    forget_entry(shell);
}

void explode_library_action(Shell&) {
    fill_slots({"X", library_operand()}, 3);
    extract_entries();
    close_status();
}

void merge_libraries_action(Shell& shell) {
    std::string typed;
    if (!shell.windows.read_line("Library to merge in: ", 79, typed)) return;
    fill_slots({"M", library_operand(), typed}, 4);
    merge_libraries();
    close_status();
}

void create_library_action(Shell& shell) {
    std::string typed;
    if (!shell.windows.read_line("Library to create: ", 79, typed)) return;
    fill_slots({"I", strip_extension(typed), slide_operand()}, 4);
    create_library();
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
        while (catalog_read_entry(file.get()) && !is_end_entry(current_entry)) {
            names.push_back(entry_name(current_entry));
        }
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

void print_listing(ShellWindows& windows) {
    show_status("Printing...");
    std::vector<std::string> names;
    if (read_entry_names(selected_library, names) == NamesRead::CantOpen) {
        close_status();
        windows.message_box("Can't open library!");
        return;
    }
    std::string text = library_listing_text(selected_library, names);
    if (!bios_printer_available(PRINTER_DEVICE)) {
        bios_printer_release(PRINTER_DEVICE);
        close_status();
        report_error(CANT_OPEN_PRINTER_PORT);
        return;
    }
    for (char c : text) {
        if (!bios_print_character(PRINTER_DEVICE, static_cast<std::uint8_t>(c))) break;
    }
    bool printed = bios_printer_release(PRINTER_DEVICE);
    close_status();
    // A printer that gave up part-way is said so, never passed over.
    if (!printed) report_error(CANT_WRITE_FILE, "LPT1");
}

void show_listing(ShellWindows& windows) {
    std::vector<std::string> names;
    if (!entry_names_or_message(windows, selected_library, names)) return;
    windows.pick_list(4, 8, 16, 72, names, 0, selected_library);
}

}  // namespace

void list_library_action(Shell& shell) {
    int choice = shell.windows.pick_list(11, 38, 14, 51, {"To Printer", "To Screen"}, 0);
    if (choice == 0) print_listing(shell.windows);
    if (choice == 1) show_listing(shell.windows);
}

// ---- graphics operations ----------------------------------------------------------

namespace {

// Runs a display operation with the text screen saved and the help key off;
// entry_mode and print_after_display are 0 again afterwards.
void run_on_graphics_screen(ShellWindows& windows, void (*operation)(), bool on_entry, bool print) {
    if (!windows.leave_text_screen()) {
        windows.message_box("Not Enough Memory!");
        return;
    }
    entry_mode = on_entry;
    if (print) print_after_display = 1;
    operation();
    if (graphics_is_open()) close_graph();  // whatever way the operation ended
    if (print) print_after_display = 0;
    entry_mode = false;
    windows.return_to_text_screen();
    close_status();
}

}  // namespace

void browse_library_action(Shell& shell) {
    fill_slots({"F", library_operand(), "", "-"}, 3);
    run_on_graphics_screen(shell.windows, flip_library, true, false);
}

void show_slide_action(Shell& shell) {
    fill_slots({"G", slide_operand(), ""}, 3);
    run_on_graphics_screen(shell.windows, gyroview, false, false);
}

void view_entry_action(Shell& shell) {
    fill_slots({"G", library_operand(), selected_entry, ""}, 3);
    run_on_graphics_screen(shell.windows, gyroview, true, false);
}

void print_slide_action(Shell& shell) {
    fill_slots({"O", slide_operand(), "-"}, 3);
    run_on_graphics_screen(shell.windows, show_slide, false, false);
}

void print_entry_action(Shell& shell) {
    fill_slots({"O", library_operand(), selected_entry, "", "-", ""}, 4);
    run_on_graphics_screen(shell.windows, show_slide, true, true);
}

// ---- converters ------------------------------------------------------------------

namespace {

void convert_slide(const char* letter, const char* status, void (*writer)()) {
    if (status) show_status(status);
    fill_slots({letter, slide_operand()}, 3);
    writer();
    close_status();
}

// The entry is extracted into ENTRY_SLIDE_FILE, converted from there and the
// file removed again, whatever happened: it never stays behind, a Ctrl-Break
// included.
void convert_entry(const char* letter, const char* status, void (*writer)()) {
    struct Removal {
        std::string host = host_path(ENTRY_SLIDE_FILE);
        bool written = false;
        Removal() { remove_on_break(host); }
        ~Removal() {
            if (written) dos_remove(ENTRY_SLIDE_FILE);
            keep_on_break(host);
            entry_mode = false;
        }
    } removal;
    entry_mode = true;
    fill_slots({"E", library_operand(), selected_entry}, 4);
    extract_entries();
    // A failed extraction has removed its own file; a file of that name that
    // it never wrote is left alone.
    removal.written = !error_reported;
    if (removal.written) {
        show_status(status);
        fill_slots({letter, selected_entry}, 3);
        writer();
    }
    close_status();
}

}  // namespace

void slide_to_dxf_action(Shell&) { convert_slide("C", "Generating DXF File...", write_dxf); }
void slide_to_hpgl_action(Shell&) { convert_slide("H", "Generating HPGL File...", write_hpgl); }
void entry_to_dxf_action(Shell&) { convert_entry("C", "Generating DXF File...", write_dxf); }
void entry_to_hpgl_action(Shell&) { convert_entry("H", "Generating HPGL File...", write_hpgl); }
void slide_to_new_format_action(Shell&) { convert_slide("+", nullptr, convert_slide_format); }
void slide_to_old_format_action(Shell&) { convert_slide("-", nullptr, convert_slide_format); }

}  // namespace navora
