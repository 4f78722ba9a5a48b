#include "print/printer_file.h"

#include <cstring>
#include <new>

#include "core/errors.h"
#include "core/settings.h"
#include "platform/dos_files.h"

namespace navora {

PrinterPickList printer_pick_list = nullptr;

std::string printer_file_path() { return program_data_file(PRINTER_FILE_NAME); }

std::string printer_name(const PrinterDefinition& record) {
    return std::string(record.name, strnlen(record.name, sizeof record.name));
}

PrinterList read_printer_names(std::FILE* file, const std::string& current_name) {
    PrinterList list;
    std::rewind(file);
    std::uint8_t bytes[PRINTER_DEFINITION_SIZE];
    while (std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes) {
        try {
            PrinterDefinition record = decode_printer_definition(bytes);
            std::string name = printer_name(record);
            if (name == current_name) list.preselected = static_cast<int>(list.names.size());
            list.names.push_back(std::move(name));
        } catch (const std::bad_alloc&) {
            list.out_of_memory = true;
            break;
        }
    }
    if (list.preselected >= static_cast<int>(list.names.size())) list.preselected = -1;
    return list;
}

bool read_printer_record(std::FILE* file, int index, PrinterDefinition& record) {
    std::uint8_t bytes[PRINTER_DEFINITION_SIZE];
    long offset = static_cast<long>(index) * static_cast<long>(PRINTER_DEFINITION_SIZE);
    if (index < 0 || std::fseek(file, offset, SEEK_SET) != 0) return false;
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
    record = decode_printer_definition(bytes);
    return true;
}

void select_printer() { select_printer_from(printer_file_path()); }

void select_printer_from(const std::string& path) {
    show_status("Hang on, Loading printer library...");
    FilePtr file = dos_open_read(path);
    if (!file) {
        report_error(CANT_OPEN_PRINTER_FILE);
        show_status("");
        return;
    }
    PrinterList list = read_printer_names(file.get(), printer_name(program_settings.printer));
    if (list.out_of_memory) report_error(NOT_ENOUGH_MEMORY);
    show_status("");
    if (list.names.empty()) return;

    int choice = printer_pick_list ? printer_pick_list(list.names, list.preselected) : -1;
    if (choice < 0 || choice >= static_cast<int>(list.names.size())) return;

    show_status("Wait a sec... Finding printer data...");
    // The settings change only when the whole record was read.
    PrinterDefinition chosen;
    if (read_printer_record(file.get(), choice, chosen)) {
        program_settings.printer = chosen;
        changes_made = true;
    } else {
        report_error(CANT_OPEN_PRINTER_FILE);  // the file changed under the list: the printer stays
    }
    show_status("");
}

}  // namespace navora
