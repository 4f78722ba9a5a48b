// The printer file "NAVORA.PDL" beside the program: printer records of 444
// bytes one after another, no header, no count. Bytes after the last whole
// record are ignored. Choosing a printer copies one record into the settings.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/interaction.h"
#include "core/printer_definition.h"

namespace navora {

constexpr char PRINTER_FILE_NAME[] = "NAVORA.PDL";

// The printer file in the program's directory (not the current one), or in
// ../share/navora/ of an installed program.
std::string printer_file_path();

// The name of a record: its text up to the first zero, at most the 25-byte field.
std::string printer_name(const PrinterDefinition& record);

struct PrinterList {
    std::vector<std::string> names;  // of every whole record, in file order
    int preselected = -1;            // the last record named exactly like the current printer
    bool out_of_memory = false;      // the names stop where memory ran out
};

// Reads the names of the whole records from the file's start.
PrinterList read_printer_names(std::FILE* file, const std::string& current_name);

// Reads record `index` (from 0); false when the file has no such whole record.
bool read_printer_record(std::FILE* file, int index, PrinterDefinition& record);

// The pick list of printers: shows the names with `preselected` highlighted
// (-1: none), and gives the chosen index or -1 for Esc. The shell's is a
// bordered window (rows 4 to 24, columns 20 to 48, title " Available Printers ",
// " ESC Aborts " in the bottom border).
using PrinterPickList = std::function<int(const std::vector<std::string>& names, int preselected)>;

// Settings > Printer: lists the records of the printer file at `path` through
// `pick` and copies the chosen one over `printer`; true when it did. Failures
// are reported through `ui` as they happen, and end the choice where the file
// cannot be opened or read (19); when memory runs out (21) the names read so
// far are still offered.
bool choose_printer(const std::string& path, PrinterPickList pick, PrinterDefinition& printer, Interaction& ui);

}  // namespace navora
