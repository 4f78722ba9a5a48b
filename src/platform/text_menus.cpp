// The menu engine of the text-window kit.
#include "platform/text_menus.h"

#include "platform/text_kit_internal.h"

namespace navora {

// The index returned is the new menu's position, the value add_item takes as its menu argument.
int add_menu(MenuTree& tree, Menu menu) {
    tree.menus.push_back(std::move(menu));
    return static_cast<int>(tree.menus.size()) - 1;
}

// A menu index out of range adds nothing.
void add_item(MenuTree& tree, int menu, MenuItem item) {
    if (menu < 0 || menu >= static_cast<int>(tree.menus.size())) return;
    tree.menus[static_cast<std::size_t>(menu)].items.push_back(std::move(item));
}

int run_menu(MenuTree&, int) { return MENU_ESCAPED; }

// Changes every item carrying this id in all menus, and leaves flag bits other than ITEM_DISABLED
// as they were.
void set_item_enabled(MenuTree& tree, int id, bool enabled) {
    for (Menu& m : tree.menus) {
        for (MenuItem& item : m.items) {
            if (item.id != id) continue;
            if (enabled) item.flags = static_cast<std::uint8_t>(item.flags & ~ITEM_DISABLED);
            else item.flags = static_cast<std::uint8_t>(item.flags | ITEM_DISABLED);
        }
    }
}

// The first item found with the id decides; an id that appears nowhere counts as disabled.
bool item_enabled(const MenuTree& tree, int id) {
    for (const Menu& m : tree.menus) {
        for (const MenuItem& item : m.items) {
            if (item.id == id) return !(item.flags & ITEM_DISABLED);
        }
    }
    return false;
}

int pick_from_list(const PickList&, const std::vector<std::string>&) { return PICK_CANCELLED; }

FilePick pick_file(const PickList&, const std::string&) { return {}; }

bool dos_wildcard_match(std::string_view, std::string_view) { return false; }

}  // namespace navora
