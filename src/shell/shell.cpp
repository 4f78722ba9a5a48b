#include "shell/shell.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <string_view>
#include <vector>

#include "core/files.h"
#include "core/banner.h"
#include "platform/console.h"
#include "core/command_state.h"
#include "core/settings.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "textkit/text_menus.h"
#include "textkit/text_windows.h"
#include "shell/help.h"
#include "shell/menu_actions.h"
#include "shell/settings_menu.h"
#include "shell/shell_windows.h"
#include "platform/text_case.h"

namespace navora {

std::string default_dir;
std::string selected_slide = NONE_SELECTED;
std::string selected_library = NONE_SELECTED;
std::string selected_entry = NONE_SELECTED;
bool library_selected = false;

bool is_selected(const std::string& selection) { return selection != NONE_SELECTED; }

namespace {

bool quit_declined = false;

// The identifiers of the menu items: what refresh_menu_states enables and
// disables, and what the menu run ends with.
enum ItemId : int {
    BAR_FILE = 1, BAR_LIBRARY, BAR_DISPLAY, BAR_OUTPUT, BAR_SETTINGS, BAR_QUIT,
    CHANGE_DIRECTORY = 10, OPEN_SLIDE, CLOSE_SLIDE, OPEN_LIBRARY, CLOSE_LIBRARY, SELECT_ENTRY,
    ADD_SLIDE = 20, UPDATE_ENTRY, DELETE_ENTRY, EXTRACT_ENTRY, REMOVE_ENTRY, EXPLODE_LIBRARY, MERGE_LIBRARIES,
    LIST_LIBRARY, BROWSE_LIBRARY, CREATE_LIBRARY,
    SHOW_SLIDE = 40, VIEW_ENTRY,
    PRINT_SLIDE = 50, PRINT_ENTRY, SLIDE_TO_DXF, ENTRY_TO_DXF, SLIDE_TO_HPGL, ENTRY_TO_HPGL, SLIDE_TO_NEW,
    SLIDE_TO_OLD,
    PRINTER = 60, PAGE_ORIENTATION, PLOT_OPTIMIZATION, LPT_PORT, DISPLAY_TYPE, DXF_FORMAT, SHOW_NAMES, ADJUST_COLORS,
    SAVE_SETTINGS,
};

constexpr int KEY_F2 = KEY_F1 - 1, KEY_F3 = KEY_F1 - 2, KEY_F4 = KEY_F1 - 3;

void change_directory();
void open_slide();
void close_slide();
void open_library();
void close_library();
void select_library_entry();
void confirm_quit();
void show_cursor() { text_cursor_restore(); }
void hide_cursor() { text_cursor_hide(); }

// One row of the menu tree, as the shell's menus are laid out.
struct ItemRow {
    const char* text;
    char letter;
    int id;
    std::uint8_t flags;
    MenuRoutine action;
    int function_key;
    std::uint16_t help;
};

constexpr std::uint8_t FIRST = ITEM_CLOSE_BEFORE, AFTER = ITEM_CLOSE_AFTER, STAYS = ITEM_STAY_OPEN;

const std::vector<ItemRow> FILE_ITEMS = {
    {"Change Directory", 'C', CHANGE_DIRECTORY, FIRST, change_directory, 0, 3},
    {"Open Slide", 'O', OPEN_SLIDE, FIRST, open_slide, KEY_F3, 4},
    {"Close Slide", 's', CLOSE_SLIDE, FIRST, close_slide, 0, 5},
    {"Open Library", 'L', OPEN_LIBRARY, FIRST, open_library, KEY_F4, 6},
    {"Close Library", 'r', CLOSE_LIBRARY, FIRST, close_library, 0, 7},
    {"Select Library Entry", 'E', SELECT_ENTRY, AFTER, select_library_entry, KEY_F2, 8},
};
const std::vector<ItemRow> LIBRARY_ITEMS = {
    {"Add Slide", 'A', ADD_SLIDE, AFTER, add_slide_action, 0, 10},
    {"Update Entry", 'U', UPDATE_ENTRY, AFTER, update_entry_action, 0, 12},
    {"Delete Entry", 'D', DELETE_ENTRY, AFTER, delete_entry_action, 0, 11},
    {"Extract Entry", 'E', EXTRACT_ENTRY, AFTER, extract_entry_action, 0, 13},
    {"Remove Entry", 'R', REMOVE_ENTRY, AFTER, remove_entry_action, 0, 14},
    {"Explode Library", 'x', EXPLODE_LIBRARY, AFTER, explode_library_action, 0, 15},
    {"Merge Libraries", 'M', MERGE_LIBRARIES, AFTER, merge_libraries_action, 0, 16},
    {"List Library", 'L', LIST_LIBRARY, AFTER, list_library_action, 0, 17},
    {"Browse Library", 'B', BROWSE_LIBRARY, AFTER, browse_library_action, 0, 18},
    {"Create Library", 'C', CREATE_LIBRARY, AFTER, create_library_action, 0, 54},
};
const std::vector<ItemRow> DISPLAY_ITEMS = {
    {"Show Slide", 'S', SHOW_SLIDE, AFTER, show_slide_action, 0, 23},
    {"View Entry", 'V', VIEW_ENTRY, AFTER, view_entry_action, 0, 21},
};
const std::vector<ItemRow> OUTPUT_ITEMS = {
    {"Print Slide", 'P', PRINT_SLIDE, AFTER, print_slide_action, 0, 25},
    {"Print Entry", 'E', PRINT_ENTRY, AFTER, print_entry_action, 0, 26},
    {"Slide -> DXF", 'D', SLIDE_TO_DXF, AFTER, slide_to_dxf_action, 0, 27},
    {"Entry -> DXF", 'X', ENTRY_TO_DXF, AFTER, entry_to_dxf_action, 0, 28},
    {"Slide -> HPGL", 'H', SLIDE_TO_HPGL, AFTER, slide_to_hpgl_action, 0, 29},
    {"Entry -> HPGL", 'G', ENTRY_TO_HPGL, AFTER, entry_to_hpgl_action, 0, 30},
    {"Slide -> New Format", 'N', SLIDE_TO_NEW, AFTER, slide_to_new_format_action, 0, 31},
    {"Slide -> Old Format", 'O', SLIDE_TO_OLD, AFTER, slide_to_old_format_action, 0, 32},
};
const std::vector<ItemRow> SETTINGS_ITEMS = {
    {"Printer", 'P', PRINTER, STAYS, pick_printer, 0, 34},
    {"Page Orientation", 'O', PAGE_ORIENTATION, STAYS, pick_page_orientation, 0, 35},
    {"Plot Optimization", 'z', PLOT_OPTIMIZATION, STAYS, pick_plot_optimization, 0, 36},
    {"LPT Port", 'L', LPT_PORT, STAYS, pick_lpt_port, 0, 37},
    {"Display Type", 'D', DISPLAY_TYPE, STAYS, pick_display_type, 0, 38},
    {"DXF Format", 'F', DXF_FORMAT, STAYS, pick_dxf_format, 0, 40},
    {"Show Names", 'N', SHOW_NAMES, STAYS, pick_show_names, 0, 39},
    {"Adjust Colors", 'C', ADJUST_COLORS, STAYS, adjust_colors, 0, 46},
    {"Save Settings", 'S', SAVE_SETTINGS, STAYS | ITEM_DISABLED, save_defaults, 0, 0},
};

// A bar item and the corners of its pull-down (none for Quit).
struct BarRow {
    const char* text;
    char letter;
    int id;
    const std::vector<ItemRow>* items;
    int top, left, bottom, right;
};
const std::vector<BarRow> BAR = {
    {"File", 'F', BAR_FILE, &FILE_ITEMS, 4, 9, 11, 32},
    {"Library", 'L', BAR_LIBRARY, &LIBRARY_ITEMS, 4, 19, 15, 37},
    {"Display", 'D', BAR_DISPLAY, &DISPLAY_ITEMS, 4, 29, 7, 42},
    {"Output", 'O', BAR_OUTPUT, &OUTPUT_ITEMS, 4, 39, 13, 61},
    {"Settings", 'S', BAR_SETTINGS, &SETTINGS_ITEMS, 4, 49, 14, 69},
    {"Quit", 'Q', BAR_QUIT, nullptr, 0, 0, 0, 0},
};
constexpr std::uint16_t BAR_HELP = 1;
constexpr int BAR_CELL = 10;

MenuTree menus;  // the tree of this round of the menu loop

void set_bar_title() {
    window_title(" Navora " NAVORA_VERSION " ", shell_colours().bold);
}

// Builds the whole tree with the colours as they are now; the bar is menu 0.
void build_menus() {
    menus = MenuTree{};
    Menu bar = shell_menu_look(1, 8, 3, 72);
    bar.frame = FrameStyle::Double;
    bar.direction = MenuDirection::Horizontal;
    bar.bar_width = BAR_CELL;
    bar.text_offset = 1;
    bar.on_open = set_bar_title;
    int bar_menu = add_menu(menus, bar);
    int column = 1;
    for (const BarRow& row : BAR) {
        MenuItem item{.row = 0, .column = column, .text = row.text, .letter = row.letter, .id = row.id,
                      .help = BAR_HELP};
        column += BAR_CELL;
        if (row.id == BAR_QUIT) item.action = confirm_quit;  // ends the run
        if (row.items) {
            item.flags = ITEM_PULLDOWN;
            item.pulldown = add_menu(menus, shell_menu_look(row.top, row.left, row.bottom, row.right));
            int line = 0;
            for (const ItemRow& entry : *row.items) {
                MenuItem sub{.row = line++, .column = 1, .text = entry.text, .letter = entry.letter, .id = entry.id,
                             .flags = entry.flags, .action = entry.action, .function_key = entry.function_key,
                             .help = entry.help};
                if (entry.id == CHANGE_DIRECTORY) {
                    sub.on_highlight = show_cursor;
                    sub.on_leave = hide_cursor;
                }
                if (row.id == BAR_SETTINGS) sub.on_leave = refresh_menu_states;
                add_item(menus, item.pulldown, sub);
            }
        }
        add_item(menus, bar_menu, item);
    }
}

// ---- the settings window and the key line -------------------------------------------

WindowHandle settings_window = NO_WINDOW;
WindowHandle key_line = NO_WINDOW;

constexpr int SHOWN_PATH = 44;  // what fits after a label inside the settings window

// A selection as the settings window shows it: without its extension, and cut
// from the front when it would run into the next row.
std::string shown_selection(const std::string& selection) {
    std::string text = strip_extension(selection);
    return text.size() > SHOWN_PATH ? shorten_path(text, SHOWN_PATH) : text;
}

void open_or_activate(WindowHandle& window, int top, int left, int bottom, int right, FrameStyle frame) {
    if (window != NO_WINDOW && window_activate(window)) return;
    ShellColours colours = shell_colours();
    window = open_window(top, left, bottom, right, frame, colours.menu_graphics, colours.normal);
}

}  // namespace

void show_current_settings() {
    WindowHandle previous = active_window();
    open_or_activate(settings_window, 8, 8, 16, 72, FrameStyle::Single);
    if (settings_window != NO_WINDOW) {
        window_clear();
        window_title(" Current Settings ", shell_colours().bold);
        window_goto(1, 1);
        window_write("Default Dir:      " + shorten_directory(default_dir, 40));
        window_goto(3, 1);
        window_write("Selected Slide:   " + shown_selection(selected_slide));
        window_goto(5, 1);
        window_write("Selected Library: " + shown_selection(selected_library));
        window_goto(6, 1);
        window_write("Selected Entry:   " + selected_entry);
    }
    open_or_activate(key_line, 22, 0, 24, 79, FrameStyle::None);
    if (key_line != NO_WINDOW) {
        window_clear();
        std::string keys = "F1 = Help, ";
        if (library_selected) keys += "F2 = Select Entry, ";
        keys += "F3 = Open Slide, F4 = Open Library";
        window_write_centred(2, keys, shell_colours().normal);
    }
    // A menu open over the settings window stays on top of it.
    if (previous != NO_WINDOW) window_activate(previous);
}

void refresh_menu_states() {
    bool s = is_selected(selected_slide);
    bool l = is_selected(selected_library);
    bool e = is_selected(selected_entry);
    library_selected = l;
    for (int id : {CLOSE_SLIDE, SHOW_SLIDE, PRINT_SLIDE, SLIDE_TO_DXF, SLIDE_TO_HPGL, SLIDE_TO_NEW, SLIDE_TO_OLD,
                   CREATE_LIBRARY}) {
        set_item_enabled(menus, id, s);
    }
    for (int id : {SELECT_ENTRY, CLOSE_LIBRARY, EXPLODE_LIBRARY, MERGE_LIBRARIES, LIST_LIBRARY, BROWSE_LIBRARY}) {
        set_item_enabled(menus, id, l);
    }
    for (int id : {DELETE_ENTRY, EXTRACT_ENTRY, REMOVE_ENTRY, VIEW_ENTRY, PRINT_ENTRY, ENTRY_TO_DXF, ENTRY_TO_HPGL}) {
        set_item_enabled(menus, id, e);
    }
    set_item_enabled(menus, ADD_SLIDE, s && l);
    set_item_enabled(menus, UPDATE_ENTRY, s && l);
    set_item_enabled(menus, BAR_DISPLAY, s || e);
    set_item_enabled(menus, BAR_OUTPUT, s || e);
    set_item_enabled(menus, BAR_LIBRARY, s || e || l);
    set_item_enabled(menus, SAVE_SETTINGS, changes_made);
}

// ---- the File menu ------------------------------------------------------------------

namespace {

bool ends_in_separator(std::string_view path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

// A directory as the shell keeps it: ending in a separator, "/" for a path
// written the host's way, "\" otherwise.
std::string with_separator(std::string path) {
    if (ends_in_separator(path)) return path;
    bool host_form = path.find('/') != std::string::npos && path.find('\\') == std::string::npos;
    return path + (host_form ? '/' : '\\');
}

void change_directory() {
    std::string typed;
    if (read_line_window("Enter new path: ", 78, typed) && !typed.empty()) {
        std::string directory = directory_part(with_separator(typed));
        default_dir = upper_ascii(directory);
    }
    show_current_settings();
}

// After a File action: the enabling and the settings window brought up to
// date, the window that was active when it started active again.
void after_file_action(WindowHandle remembered) {
    window_activate(remembered);
    refresh_menu_states();
    show_current_settings();
    window_activate(remembered);
}

FilePick pick_in_default_dir(const char* wildcard) {
    PickList look = shell_pick_look(4, 8, 16, 72);
    return pick_file(look, default_dir + wildcard);
}

// Open Slide and Open Library; `running` keeps a second start by the function
// key, while the picker is open, from opening a second picker.
void open_file(bool& running, const char* wildcard, const char* nothing_message, std::string& selection,
               bool clears_entry) {
    if (running) return;
    running = true;
    WindowHandle remembered = active_window();
    FilePick pick = pick_in_default_dir(wildcard);
    switch (pick.outcome) {
        case FilePickOutcome::Chosen:
            selection = pick.path;
            if (clears_entry) selected_entry = NONE_SELECTED;
            break;
        case FilePickOutcome::NothingToList: message_box(nothing_message); break;
        case FilePickOutcome::UnreadableDirectory: message_box(UNREADABLE_DIRECTORY_MESSAGE); break;
        case FilePickOutcome::Cancelled: break;
    }
    after_file_action(remembered);
    running = false;
    text_mouse_show();
}

bool open_slide_running = false;
bool open_library_running = false;
bool select_entry_running = false;

void open_slide() {
    open_file(open_slide_running, "*.SLD", "No Slides in Current Directory", selected_slide, false);
}

void open_library() {
    open_file(open_library_running, "*.SLB", "No Libraries in Current Directory", selected_library, true);
}

void close_slide() {
    selected_slide = NONE_SELECTED;
    refresh_menu_states();
    show_current_settings();
}

void close_library() {
    selected_library = NONE_SELECTED;
    selected_entry = NONE_SELECTED;
    refresh_menu_states();
    show_current_settings();
}

void select_library_entry() {
    if (select_entry_running) return;
    select_entry_running = true;
    WindowHandle remembered = active_window();
    std::vector<std::string> names;
    if (entry_names_or_message(selected_library, names)) {
        // The list grows with the library: every entry can be chosen, however many.
        int rows = static_cast<int>(std::min<std::size_t>(names.size(), INT_MAX - 8));
        int choice = shell_pick_list(4, 33, std::min(rows + 5, 23), 46, names, 0);
        if (choice >= 0) selected_entry = names[static_cast<std::size_t>(choice)];
    }
    names.clear();
    names.shrink_to_fit();
    after_file_action(remembered);
    select_entry_running = false;
    text_mouse_show();
}

// ---- Quit ------------------------------------------------------------------------

void confirm_quit() {
    ShellColours colours = shell_colours();
    WindowHandle window = open_window(9, 18, 14, 62, FrameStyle::Single, colours.menu_graphics, colours.normal);
    if (window != NO_WINDOW) {
        window_title(" Confirm ", colours.bold);
        window_goto(1, 3);
        window_write("Really quit Navora?");
    }
    quit_declined = shell_pick_list(10, 51, 13, 55, {"No", "Yes"}, 0) != 1;
    if (window != NO_WINDOW) window_close();
}

// The DOS current directory as the shell keeps it, ending in a separator.
std::string current_directory() {
    char buffer[PATH_MAX + 1];
    if (!::getcwd(buffer, sizeof buffer)) return "./";
    return with_separator(buffer);
}

void run_menu_loop() {
    for (;;) {
        build_menus();
        show_current_settings();
        refresh_menu_states();
        quit_declined = false;
        int ended_by = run_menu(menus, 0);
        if (ended_by != MENU_ESCAPED && !quit_declined) return;
    }
}

}  // namespace

void run_shell() {
    menu_mode = true;
    at_program_end(write_banner);
    install_shell_reporting();
    default_dir = current_directory();
    selected_slide = selected_library = selected_entry = NONE_SELECTED;
    load_working_settings();

    text_video_start();
    if (text_mouse_init()) text_mouse_enable(true);
    clear_text_screen(shell_colours().normal);
    text_cursor_hide();
    if (!setup_help(program_data_file("NAVORA.HLP"))) {
        message_box("Help system will not be available. Not enough memory.");
    }
    clear_text_screen(shell_colours().normal);

    run_menu_loop();

    clear_text_screen(attribute_at_cursor());
    text_cursor_restore();
    // The terminal is given back before the closing lines are written to it.
    text_video_end();
}

}  // namespace navora
