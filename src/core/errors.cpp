/*
 * Turns an error code and a value into the single line that front ends show. message_text picks
 * the fixed wording for each code, and error_line puts "Error: " before it, appends the value and
 * makes sure the line ends in exactly one full stop.
 */
#include "core/errors.h"

namespace navora {

namespace {

// Messages ending in ": " expect the value to follow them, while WORDED_FAILURE gives nothing so
// that the value is the whole message.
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
        case WORDED_FAILURE: return "";
        case CANT_READ_SLIDE_TEXT: return "Can't read slide text: ";
        case CANT_READ_DRAWING: return "Can't read drawing: ";
        // Any code without a case, such as 0 or a negative number, gets this wording instead of an
        // empty string.
        default: return "Program error";
    }
}

}  // namespace

std::string error_line(ErrorCode code, std::string_view value) {
    std::string line = "Error: ";
    line += message_text(code);
    line += value;
    // The line is never empty because it starts with "Error: ", so back() is valid. For example,
    // "Can't open printer port." stays as it is, while "Can't open slide file: A.SLD" gains a full
    // stop.
    if (line.back() != '.') line += '.';
    return line;
}

}  // namespace navora
