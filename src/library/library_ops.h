// The library operations of the command line and the shell; each reads its
// operands from the argument slots.
#pragma once

namespace navora {

void create_library();   // "I"
void add_slides();       // "A"
void delete_entry();     // "D"
void extract_entries();  // "E" and "X"
void remove_entry();     // "R": extract, then delete
void update_entry();     // "U": delete, then add
void merge_libraries();  // "M"
void list_library();     // "L" and "W"

}  // namespace navora
