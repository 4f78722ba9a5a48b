/*
 * Reads the printer file as fixed-size records. read_printer_names scans every whole record from
 * the start for its name, and read_printer_record seeks straight to one record by index.
 * choose_printer joins the two around a pick list, showing a status line while each read runs.
 */
#include "print/printer_file.h"

#include <cstring>
#include <new>

#include "platform/dos_files.h"

namespace navora {

std::string printer_file_path() { return program_data_file(PRINTER_FILE_NAME); }

std::string printer_name(const PrinterDefinition& record) {
    return std::string(record.name, strnlen(record.name, sizeof record.name));
}

PrinterList read_printer_names(std::FILE* file, const std::string& current_name) {
    PrinterList list;
    std::rewind(file);
    std::uint8_t bytes[PRINTER_DEFINITION_SIZE];
    // A short read ends the list, so a partial last record is skipped.
    while (std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes) {
        try {
            PrinterDefinition record = decode_printer_definition(bytes);
            std::string name = printer_name(record);
            // Later matches overwrite earlier ones, so the last record with the current name is
            // the one preselected.
            if (name == current_name) list.preselected = static_cast<int>(list.names.size());
            list.names.push_back(std::move(name));
        } catch (const std::bad_alloc&) {
            list.out_of_memory = true;
            break;
        }
    }
    // preselected is set just before the push, so if that push ran out of memory it points one
    // past the list and is dropped here.
    if (list.preselected >= static_cast<int>(list.names.size())) list.preselected = -1;
    return list;
}

bool read_printer_record(std::FILE* file, int index, PrinterDefinition& record) {
    std::uint8_t bytes[PRINTER_DEFINITION_SIZE];
    long offset = static_cast<long>(index) * static_cast<long>(PRINTER_DEFINITION_SIZE);
    // The offset is the index times the record size, and a negative index is refused.
    if (index < 0 || std::fseek(file, offset, SEEK_SET) != 0) return false;
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
    record = decode_printer_definition(bytes);
    return true;
}

bool choose_printer(const std::string& path, PrinterPickList pick, PrinterDefinition& printer, Interaction& ui) {
    ui.status("Hang on, Loading printer library...");
    FilePtr file = dos_open_read(path);
    if (!file) {
        ui.report(fail(CANT_OPEN_PRINTER_FILE));
        ui.status("");
        return false;
    }
    PrinterList list = read_printer_names(file.get(), printer_name(printer));
    if (list.out_of_memory) ui.report(fail(NOT_ENOUGH_MEMORY));
    ui.status("");
    // An empty file ends the choice without any report.
    if (list.names.empty()) return false;

    int choice = pick(list.names, list.preselected);
    // Esc (-1), or any index outside the list, leaves the printer unchanged.
    if (choice < 0 || choice >= static_cast<int>(list.names.size())) return false;

    ui.status("Wait a sec... Finding printer data...");
    // The printer changes only when the whole record was read.
    PrinterDefinition chosen;
    const bool read = read_printer_record(file.get(), choice, chosen);
    if (read) {
        printer = chosen;
    } else {
        ui.report(fail(CANT_OPEN_PRINTER_FILE));  // the file changed under the list: the printer stays
    }
    ui.status("");
    return read;
}

}  // namespace navora
