// Failure and progress reporting: the error table, the error line and its exit,
// and the status line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace navora {

using ErrorCode = std::int16_t;

constexpr ErrorCode NO_VIDEO_MODE = 1;
constexpr ErrorCode ALREADY_IN_FORMAT = 2;
constexpr ErrorCode WRONG_ARGUMENT_COUNT = 3;
constexpr ErrorCode CANT_OPEN_LIBRARY = 4;          // library_path
constexpr ErrorCode CANT_OPEN_SLIDE = 5;            // slide_path
constexpr ErrorCode CANT_OPEN_SECOND_LIBRARY = 6;   // slide_path
constexpr ErrorCode CANT_OPEN_TEMPORARY = 7;
constexpr ErrorCode CANT_OPEN_NEW_SLIDE = 8;        // slide_path
constexpr ErrorCode CANT_OPEN_DXF = 9;              // dxf_path
constexpr ErrorCode SLIDE_ALREADY_IN_LIBRARY = 10;  // the entry name, given by the caller
constexpr ErrorCode NO_UNIQUE_ENTRIES = 11;
constexpr ErrorCode ENTRY_TO_EXTRACT_MISSING = 12;  // slot 3
constexpr ErrorCode ENTRY_TO_VIEW_MISSING = 13;     // slot 3
constexpr ErrorCode ENTRY_TO_CHANGE_MISSING = 14;   // slot 3
constexpr ErrorCode INVALID_OPTION = 15;            // slot 1
constexpr ErrorCode INVALID_ZOOM_MODE = 16;
constexpr ErrorCode CANT_OPEN_SLIDESHOW = 17;       // slideshow_path
constexpr ErrorCode CANT_OPEN_PLOT = 18;            // plot_path
constexpr ErrorCode CANT_OPEN_PRINTER_FILE = 19;
constexpr ErrorCode CANT_OPEN_PRINTER_PORT = 20;
constexpr ErrorCode NOT_ENOUGH_MEMORY = 21;

// Faults the original table has no words for; the caller gives the value.
constexpr ErrorCode DAMAGED_SLIDE = 101;      // a slide that ends early or holds impossible data
constexpr ErrorCode DAMAGED_LIBRARY = 102;    // a library whose directory cannot be trusted
constexpr ErrorCode CANT_REPLACE_FILE = 103;  // the finished file could not take the old one's place
constexpr ErrorCode CANT_WRITE_FILE = 104;    // a write failed (disk full, device gone)
constexpr ErrorCode EMPTY_SLIDESHOW = 105;    // a script without a single line
constexpr ErrorCode NOT_BUILT_YET = 106;      // an operation this build does not have
constexpr ErrorCode DUPLICATE_ENTRY_NAME = 107;  // two slides of one create or add cut to one name
constexpr ErrorCode CANT_READ_SLIDE_TEXT = 108;  // "FILE: line N: what"
constexpr ErrorCode CANT_READ_DRAWING = 109;     // "FILE: line N: what", or the byte offset of a binary drawing

// The error line for a code: "Error: ", the message, the value, one full stop.
std::string error_line(ErrorCode code, std::string_view value);

// The value that the table appends for a code, from the path buffers and slots.
std::string appended_value(ErrorCode code);

// Reports a failure. On the command line: the error line on standard error and
// the end of the program with status 1 (code 15 writes the usage text first).
// In the menu shell: an error box, then the call returns and the caller must
// abandon its operation.
void report_error(ErrorCode code);
void report_error(ErrorCode code, std::string_view value);

// Written before the error line of an invalid option on the command line:
// the usage text. Installed by the command line.
extern void (*write_usage_text)();

// Set by every report; composite operations (remove, update) test it before
// their second step. Cleared by dispatch.
extern bool error_reported;

// The progress line: a new console line, or the status window in the shell.
void show_status(std::string_view text);
void show_status(std::string_view text, std::string_view value);

// The windowed forms, installed by the menu shell.
struct ShellReporting {
    void (*error_box)(const std::string& line) = nullptr;
    void (*status_window)(std::string_view text) = nullptr;
};
extern ShellReporting shell_reporting;


}  // namespace navora
