#include "core/errors.h"

#include "core/command_state.h"
#include "platform/console.h"

namespace navora {

bool error_reported = false;
void (*write_usage_text)() = nullptr;
ShellReporting shell_reporting;

namespace {

const char* message_text(ErrorCode code) {
    switch (code) {
        case NO_VIDEO_MODE: return "No supported video mode found";
        case ALREADY_IN_FORMAT: return "Slide file is already in desired format";
        case WRONG_ARGUMENT_COUNT: return "Incorrect number of arguments";
        case CANT_OPEN_LIBRARY: return "Can't open library file: ";
        case CANT_OPEN_SLIDE: return "Can't open slide file: ";
        case CANT_OPEN_SECOND_LIBRARY: return "Can't open library file: ";
        case CANT_OPEN_TEMPORARY: return "Can't open temporary file";
        case CANT_OPEN_NEW_SLIDE: return "Can't open new slide file: ";
        case CANT_OPEN_DXF: return "Can't open .DXF file: ";
        case SLIDE_ALREADY_IN_LIBRARY: return "Slide to add already in library: ";
        case NO_UNIQUE_ENTRIES: return "Library to merge has no unique entries";
        case ENTRY_TO_EXTRACT_MISSING: return "Entry to extract isn't in library: ";
        case ENTRY_TO_VIEW_MISSING: return "Entry to view isn't in library: ";
        case ENTRY_TO_CHANGE_MISSING: return "Entry to update or delete isn't in library: ";
        case INVALID_OPTION: return "Invalid option: ";
        case INVALID_ZOOM_MODE: return "Invalid zoom mode";
        case CANT_OPEN_SLIDESHOW: return "Can't open slideshow file: ";
        case CANT_OPEN_PLOT: return "Can't open plot file: ";
        case CANT_OPEN_PRINTER_FILE: return "Can't open printer definition file: NAVORA.PDL";
        case CANT_OPEN_PRINTER_PORT: return "Can't open printer port.";
        case NOT_ENOUGH_MEMORY: return "Not enough memory available.";
        case DAMAGED_SLIDE: return "Damaged slide file: ";
        case DAMAGED_LIBRARY: return "Damaged library file: ";
        case CANT_REPLACE_FILE: return "Can't replace file: ";
        case CANT_WRITE_FILE: return "Can't write file: ";
        case EMPTY_SLIDESHOW: return "Slideshow file has no lines: ";
        case NOT_BUILT_YET: return "This operation is not built yet: ";
        case DUPLICATE_ENTRY_NAME: return "Two slides have the same entry name: ";
        case CANT_READ_SLIDE_TEXT: return "Can't read slide text: ";
        case CANT_READ_DRAWING: return "Can't read drawing: ";
        default: return "Program error";
    }
}

}  // namespace

std::string appended_value(ErrorCode code) {
    switch (code) {
        case CANT_OPEN_LIBRARY: return library_path;
        case CANT_OPEN_SLIDE:
        case CANT_OPEN_SECOND_LIBRARY:
        case CANT_OPEN_NEW_SLIDE: return slide_path;
        case CANT_OPEN_DXF: return dxf_path;
        case ENTRY_TO_EXTRACT_MISSING:
        case ENTRY_TO_VIEW_MISSING:
        case ENTRY_TO_CHANGE_MISSING: return slot(3);
        case INVALID_OPTION: return slot(1);
        case CANT_OPEN_SLIDESHOW:
        case EMPTY_SLIDESHOW: return slideshow_path;
        case CANT_OPEN_PLOT: return plot_path;
        default: return {};
    }
}

std::string error_line(ErrorCode code, std::string_view value) {
    std::string line = "Error: ";
    line += message_text(code);
    line += value;
    if (line.back() != '.') line += '.';
    return line;
}

void report_error(ErrorCode code) { report_error(code, appended_value(code)); }

void report_error(ErrorCode code, std::string_view value) {
    error_reported = true;
    std::string line = error_line(code, value);
    if (menu_mode) {
        if (shell_reporting.error_box) shell_reporting.error_box(line);
        return;
    }
    // The message must land on the text screen, not on a graphics screen that
    // the terminal is about to drop.
    restore_screens_now();
    if (code == INVALID_OPTION && write_usage_text) write_usage_text();
    console_write_error("\n" + line + "\n");
    end_program(1);
}

void show_status(std::string_view text) {
    if (menu_mode) {
        if (shell_reporting.status_window) shell_reporting.status_window(text);
        return;
    }
    console_write(std::string("\n").append(text));
}

void show_status(std::string_view text, std::string_view value) {
    show_status(std::string(text).append(value));
}


}  // namespace navora
