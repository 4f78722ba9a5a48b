#include "library/library_ops.h"

#include "driver/errors.h"
#include "driver/program.h"

namespace navora {

void create_library() { if (argument_count_in(4, 32767)) report_error(NOT_BUILT_YET, "create library"); }
void add_slides() { if (argument_count_in(4, 32767)) report_error(NOT_BUILT_YET, "add slides"); }
void delete_entry() { if (argument_count_in(4, 4)) report_error(NOT_BUILT_YET, "delete entry"); }
void extract_entries() {
    if (argument_count_in(command_option() == 'X' ? 3 : 4, command_option() == 'X' ? 3 : 4))
        report_error(NOT_BUILT_YET, "extract");
}
void remove_entry() { if (argument_count_in(4, 4)) report_error(NOT_BUILT_YET, "remove entry"); }
void update_entry() { if (argument_count_in(4, 4)) report_error(NOT_BUILT_YET, "update entry"); }
void merge_libraries() { if (argument_count_in(4, 4)) report_error(NOT_BUILT_YET, "merge libraries"); }
void list_library() { if (argument_count_in(3, 3)) report_error(NOT_BUILT_YET, "list library"); }

}  // namespace navora
