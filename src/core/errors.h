// The error table: the codes of failures and the error line of each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace navora {

using ErrorCode = std::int16_t;

constexpr ErrorCode NO_VIDEO_MODE = 1;
constexpr ErrorCode ALREADY_IN_FORMAT = 2;
constexpr ErrorCode WRONG_ARGUMENT_COUNT = 3;
constexpr ErrorCode CANT_OPEN_LIBRARY = 4;          // the library
constexpr ErrorCode CANT_OPEN_SLIDE = 5;            // the slide
constexpr ErrorCode CANT_OPEN_SECOND_LIBRARY = 6;   // the second library
constexpr ErrorCode CANT_OPEN_TEMPORARY = 7;
constexpr ErrorCode CANT_OPEN_NEW_SLIDE = 8;        // the slide
constexpr ErrorCode CANT_OPEN_DXF = 9;              // the DXF file
constexpr ErrorCode SLIDE_ALREADY_IN_LIBRARY = 10;  // the entry name
constexpr ErrorCode NO_UNIQUE_ENTRIES = 11;
constexpr ErrorCode ENTRY_TO_EXTRACT_MISSING = 12;  // the entry name
constexpr ErrorCode ENTRY_TO_VIEW_MISSING = 13;     // the entry name
constexpr ErrorCode ENTRY_TO_CHANGE_MISSING = 14;   // the entry name
constexpr ErrorCode INVALID_OPTION = 15;            // the option as typed
constexpr ErrorCode INVALID_ZOOM_MODE = 16;
constexpr ErrorCode CANT_OPEN_SLIDESHOW = 17;       // the script
constexpr ErrorCode CANT_OPEN_PLOT = 18;            // the plot file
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
constexpr ErrorCode WORDED_FAILURE = 108;        // the value is the whole message
constexpr ErrorCode CANT_READ_SLIDE_TEXT = 109;  // "FILE: line N: what"
constexpr ErrorCode CANT_READ_DRAWING = 110;     // "FILE: line N: what", or the byte offset of a binary drawing

// The error line for a code: "Error: ", the message, the value, one full stop.
std::string error_line(ErrorCode code, std::string_view value);



}  // namespace navora
