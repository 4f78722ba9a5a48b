// The help categories that the shell's menus and windows set, each the number
// of a topic of data/help.txt. This list is the only place they are numbered:
// the menus name them from here, and the build has make_help refuse a help
// source that lacks one of them.
#pragma once

#include <cstdint>

// One X(NAME, NUMBER) per category.
#define NAVORA_SHELL_HELP_CATEGORIES(X) \
    X(MAIN_MENU, 1)                     \
    X(CHANGE_DIRECTORY, 3)              \
    X(OPEN_SLIDE, 4)                    \
    X(CLOSE_SLIDE, 5)                   \
    X(OPEN_LIBRARY, 6)                  \
    X(CLOSE_LIBRARY, 7)                 \
    X(SELECT_LIBRARY_ENTRY, 8)          \
    X(ADD_SLIDE, 10)                    \
    X(DELETE_ENTRY, 11)                 \
    X(UPDATE_ENTRY, 12)                 \
    X(EXTRACT_ENTRY, 13)                \
    X(REMOVE_ENTRY, 14)                 \
    X(EXPLODE_LIBRARY, 15)              \
    X(MERGE_LIBRARIES, 16)              \
    X(LIST_LIBRARY, 17)                 \
    X(BROWSE_LIBRARY, 18)               \
    X(CREATE_LIBRARY, 54)               \
    X(VIEW_ENTRY, 21)                   \
    X(SHOW_SLIDE, 23)                   \
    X(PRINT_SLIDE, 25)                  \
    X(PRINT_ENTRY, 26)                  \
    X(SLIDE_TO_DXF, 27)                 \
    X(ENTRY_TO_DXF, 28)                 \
    X(SLIDE_TO_HPGL, 29)                \
    X(ENTRY_TO_HPGL, 30)                \
    X(SLIDE_TO_NEW_FORMAT, 31)          \
    X(SLIDE_TO_OLD_FORMAT, 32)          \
    X(PRINTER, 34)                      \
    X(PAGE_ORIENTATION, 35)             \
    X(PLOT_OPTIMIZATION, 36)            \
    X(LPT_PORT, 37)                     \
    X(DISPLAY_TYPE, 38)                 \
    X(SHOW_NAMES, 39)                   \
    X(DXF_FORMAT, 40)                   \
    X(ADJUST_COLORS, 46)                \
    X(NORMAL_TEXT_COLOR, 47)            \
    X(BOLD_TEXT_COLOR, 48)              \
    X(MENU_GRAPHICS_COLOR, 49)          \
    X(HIGHLIGHT_FOREGROUND, 50)         \
    X(HIGHLIGHT_BACKGROUND, 51)         \
    X(ERROR_TEXT_COLOR, 52)             \
    X(UNSELECTABLE_COLOR, 53)           \
    X(OVERWRITE, 44)

namespace navora::help {

#define NAVORA_HELP_CONSTANT(name, number) inline constexpr std::uint16_t name = number;
NAVORA_SHELL_HELP_CATEGORIES(NAVORA_HELP_CONSTANT)
#undef NAVORA_HELP_CONSTANT

inline constexpr std::uint16_t NONE = 0;

#define NAVORA_HELP_NUMBER(name, number) number,
inline constexpr std::uint16_t SHELL_CATEGORIES[] = {NAVORA_SHELL_HELP_CATEGORIES(NAVORA_HELP_NUMBER)};
#undef NAVORA_HELP_NUMBER

}  // namespace navora::help
