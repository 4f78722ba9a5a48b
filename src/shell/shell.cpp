/*
 * Runs the full-screen menu shell. It builds a menu tree from the ItemRow and BarRow tables, runs
 * it, and keeps the four selections in a Shell that every action receives. Each round of
 * run_menu_loop rebuilds the tree, redraws the Current Settings window and key line, and enables
 * items by what is selected. File actions change the selections, then re-enable and redraw the
 * same way. Quit asks for confirmation, and only "Yes" lets the loop return; run_shell sets up the
 * screen, mouse and help first and gives the terminal back afterwards.
 */
#include "shell/shell.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <string_view>
#include <vector>

#include "core/banner.h"
#include "platform/files.h"
#include "core/settings.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "platform/text_case.h"
#include "shell/help.h"
#include "shell/help_categories.h"
#include "shell/menu_actions.h"
#include "shell/settings_menu.h"
#include "shell/shell_windows.h"
#include "textkit/text_menus.h"
#include "textkit/text_windows.h"

namespace navora {


// A selection holds NONE_SELECTED until something is chosen; any other text, even an empty string,
// counts as selected.
bool is_selected(const std::string& selection) { return selection != NONE_SELECTED; }

namespace {

// The identifiers of the menu items: what refresh_menu_states enables and
// disables, and what the menu run ends with.
enum ItemId : int {
    // Ids are grouped by pull-down: the bar 1 to 6, File from 10, Library from 20, Display from
    // 40, Output from 50 and Settings from 60. They must be unique across the whole tree, since
    // set_item_enabled is given only an id.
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

// The function-key codes count down from KEY_F1, so F2 is one below it, F3 two below and F4 three
// below.
constexpr int KEY_F2 = KEY_F1 - 1, KEY_F3 = KEY_F1 - 2, KEY_F4 = KEY_F1 - 3;

using ShellAction = void (*)(Shell&);

void change_directory(Shell& shell);
void open_slide(Shell& shell);
void close_slide(Shell& shell);
void open_library(Shell& shell);
void close_library(Shell& shell);
void select_library_entry(Shell& shell);
void confirm_quit(Shell& shell);

// One instantiation per list gives each Settings item a plain function that fits ShellAction,
// which a capturing lambda could not.
template <SettingsList List>
void change_setting(Shell& shell) {
    choose_setting(shell.windows, List, shell.options);
}

// One row of the menu tree, as the shell's menus are laid out.
struct ItemRow {
    const char* text;
    char letter;
    int id;
    std::uint8_t flags;
    ShellAction action;
    int function_key;
    std::uint16_t help;
};

// Short names for the item flags used in the tables below.
constexpr std::uint8_t FIRST = ITEM_CLOSE_BEFORE, AFTER = ITEM_CLOSE_AFTER, STAYS = ITEM_STAY_OPEN;

// F3 and F4 start Open Slide and Open Library, and F2 starts Select Library Entry.
const std::vector<ItemRow> FILE_ITEMS = {
    {"Change Directory", 'C', CHANGE_DIRECTORY, FIRST, change_directory, 0, help::CHANGE_DIRECTORY},
    {"Open Slide", 'O', OPEN_SLIDE, FIRST, open_slide, KEY_F3, help::OPEN_SLIDE},
    {"Close Slide", 's', CLOSE_SLIDE, FIRST, close_slide, 0, help::CLOSE_SLIDE},
    {"Open Library", 'L', OPEN_LIBRARY, FIRST, open_library, KEY_F4, help::OPEN_LIBRARY},
    {"Close Library", 'r', CLOSE_LIBRARY, FIRST, close_library, 0, help::CLOSE_LIBRARY},
    {"Select Library Entry", 'E', SELECT_ENTRY, AFTER, select_library_entry, KEY_F2, help::SELECT_LIBRARY_ENTRY},
};
const std::vector<ItemRow> LIBRARY_ITEMS = {
    {"Add Slide", 'A', ADD_SLIDE, AFTER, add_slide_action, 0, help::ADD_SLIDE},
    {"Update Entry", 'U', UPDATE_ENTRY, AFTER, update_entry_action, 0, help::UPDATE_ENTRY},
    {"Delete Entry", 'D', DELETE_ENTRY, AFTER, delete_entry_action, 0, help::DELETE_ENTRY},
    {"Extract Entry", 'E', EXTRACT_ENTRY, AFTER, extract_entry_action, 0, help::EXTRACT_ENTRY},
    {"Remove Entry", 'R', REMOVE_ENTRY, AFTER, remove_entry_action, 0, help::REMOVE_ENTRY},
    {"Explode Library", 'x', EXPLODE_LIBRARY, AFTER, explode_library_action, 0, help::EXPLODE_LIBRARY},
    {"Merge Libraries", 'M', MERGE_LIBRARIES, AFTER, merge_libraries_action, 0, help::MERGE_LIBRARIES},
    {"List Library", 'L', LIST_LIBRARY, AFTER, list_library_action, 0, help::LIST_LIBRARY},
    {"Browse Library", 'B', BROWSE_LIBRARY, AFTER, browse_library_action, 0, help::BROWSE_LIBRARY},
    {"Create Library", 'C', CREATE_LIBRARY, AFTER, create_library_action, 0, help::CREATE_LIBRARY},
};
const std::vector<ItemRow> DISPLAY_ITEMS = {
    {"Show Slide", 'S', SHOW_SLIDE, AFTER, show_slide_action, 0, help::SHOW_SLIDE},
    {"View Entry", 'V', VIEW_ENTRY, AFTER, view_entry_action, 0, help::VIEW_ENTRY},
};
const std::vector<ItemRow> OUTPUT_ITEMS = {
    {"Print Slide", 'P', PRINT_SLIDE, AFTER, print_slide_action, 0, help::PRINT_SLIDE},
    {"Print Entry", 'E', PRINT_ENTRY, AFTER, print_entry_action, 0, help::PRINT_ENTRY},
    {"Slide -> DXF", 'D', SLIDE_TO_DXF, AFTER, slide_to_dxf_action, 0, help::SLIDE_TO_DXF},
    {"Entry -> DXF", 'X', ENTRY_TO_DXF, AFTER, entry_to_dxf_action, 0, help::ENTRY_TO_DXF},
    {"Slide -> HPGL", 'H', SLIDE_TO_HPGL, AFTER, slide_to_hpgl_action, 0, help::SLIDE_TO_HPGL},
    {"Entry -> HPGL", 'G', ENTRY_TO_HPGL, AFTER, entry_to_hpgl_action, 0, help::ENTRY_TO_HPGL},
    {"Slide -> New Format", 'N', SLIDE_TO_NEW, AFTER, slide_to_new_format_action, 0, help::SLIDE_TO_NEW_FORMAT},
    {"Slide -> Old Format", 'O', SLIDE_TO_OLD, AFTER, slide_to_old_format_action, 0, help::SLIDE_TO_OLD_FORMAT},
};
// Save Settings starts disabled, and refresh_menu_states enables it once changes_made is set.
// Every Settings item carries STAYS, so one visit can change several settings.
const std::vector<ItemRow> SETTINGS_ITEMS = {
    {"Printer", 'P', PRINTER, STAYS, [](Shell& shell) { pick_printer(shell.windows); }, 0, help::PRINTER},
    {"Page Orientation", 'O', PAGE_ORIENTATION, STAYS, change_setting<SettingsList::PageOrientation>, 0,
     help::PAGE_ORIENTATION},
    {"Plot Optimization", 'z', PLOT_OPTIMIZATION, STAYS, change_setting<SettingsList::PlotOptimization>, 0,
     help::PLOT_OPTIMIZATION},
    {"LPT Port", 'L', LPT_PORT, STAYS, change_setting<SettingsList::LptPort>, 0, help::LPT_PORT},
    {"Display Type", 'D', DISPLAY_TYPE, STAYS, change_setting<SettingsList::DisplayType>, 0, help::DISPLAY_TYPE},
    {"DXF Format", 'F', DXF_FORMAT, STAYS, change_setting<SettingsList::DxfFormat>, 0, help::DXF_FORMAT},
    {"Show Names", 'N', SHOW_NAMES, STAYS, change_setting<SettingsList::ShowNames>, 0, help::SHOW_NAMES},
    {"Adjust Colors", 'C', ADJUST_COLORS, STAYS, [](Shell& shell) { adjust_colors(shell.windows); }, 0,
     help::ADJUST_COLORS},
    {"Save Settings", 'S', SAVE_SETTINGS, STAYS | ITEM_DISABLED,
     [](Shell& shell) { save_defaults(shell.windows, shell.options); }, 0, help::NONE},
};

// A bar item and the corners of its pull-down (none for Quit).
struct BarRow {
    const char* text;
    char letter;
    int id;
    const std::vector<ItemRow>* items;
    int top, left, bottom, right;
};
// The four numbers are each pull-down's window corners. Quit has no items and runs confirm_quit
// instead.
const std::vector<BarRow> BAR = {
    {"File", 'F', BAR_FILE, &FILE_ITEMS, 4, 9, 11, 32},
    {"Library", 'L', BAR_LIBRARY, &LIBRARY_ITEMS, 4, 19, 15, 37},
    {"Display", 'D', BAR_DISPLAY, &DISPLAY_ITEMS, 4, 29, 7, 42},
    {"Output", 'O', BAR_OUTPUT, &OUTPUT_ITEMS, 4, 39, 13, 61},
    {"Settings", 'S', BAR_SETTINGS, &SETTINGS_ITEMS, 4, 49, 14, 69},
    {"Quit", 'Q', BAR_QUIT, nullptr, 0, 0, 0, 0},
};
// Bar items sit BAR_CELL columns apart: File at column 1, Library at 11 and Quit at 51.
constexpr int BAR_CELL = 10;

// Builds the whole tree with the colours as they are now; the bar is menu 0.
void build_menus(Shell& shell) {
    TextKit& kit = shell.kit;
    MenuTree& menus = shell.menus;
    // The tree restarts empty each time, so the bar is the first menu added and the pull-downs
    // follow it.
    menus = MenuTree{};
    Menu bar{.top = 1, .left = 8, .bottom = 3, .right = 72, .look = shell_look(),
             .direction = MenuDirection::Horizontal, .bar_width = BAR_CELL, .text_offset = 1};
    // Only the bar gets a double frame.
    bar.look.frame = FrameStyle::Double;
    bar.on_open = [&kit] { kit.window_title(" Navora " NAVORA_VERSION " ", shell_colours().bold); };
    int bar_menu = add_menu(menus, bar);
    int column = 1;
    for (const BarRow& row : BAR) {
        MenuItem item{.row = 0, .column = column, .text = row.text, .letter = row.letter, .id = row.id,
                      .help = help::MAIN_MENU};
        column += BAR_CELL;
        // confirm_quit sets quit_declined, which run_menu_loop reads once the run has ended.
        if (row.id == BAR_QUIT) item.action = [&shell] { confirm_quit(shell); };  // ends the run
        if (row.items) {
            item.flags = ITEM_PULLDOWN;
            // The pull-down is added before its bar item, since the item stores the pull-down's
            // index.
            item.pulldown = add_menu(menus, Menu{.top = row.top, .left = row.left, .bottom = row.bottom,
                                                 .right = row.right, .look = shell_look()});
            int line = 0;
            for (const ItemRow& entry : *row.items) {
                MenuItem sub{.row = line++, .column = 1, .text = entry.text, .letter = entry.letter, .id = entry.id,
                             .flags = entry.flags, .action = [&shell, action = entry.action] { action(shell); },
                             .function_key = entry.function_key, .help = entry.help};
                // Change Directory shows the cursor while it is highlighted and hides it again on
                // leaving.
                if (entry.id == CHANGE_DIRECTORY) {
                    sub.on_highlight = [&kit] { kit.cursor_restore(); };
                    sub.on_leave = [&kit] { kit.cursor_hide(); };
                }
                // Leaving any Settings item calls refresh_menu_states, so Save Settings becomes
                // available as soon as something has changed.
                if (row.id == BAR_SETTINGS) sub.on_leave = [&shell] { refresh_menu_states(shell); };
                add_item(menus, item.pulldown, sub);
            }
        }
        add_item(menus, bar_menu, item);
    }
}

// ---- the settings window and the key line -------------------------------------------

constexpr int SHOWN_PATH = 44;  // what fits after a label inside the settings window

// A selection as the settings window shows it: without its extension, and cut
// from the front when it would run into the next row.
std::string shown_selection(const std::string& selection) {
    std::string text = strip_extension(selection);
    // For example, a 60-character path, after its extension is removed, is shortened to 44
    // characters; one of 44 or fewer is shown whole.
    return text.size() > SHOWN_PATH ? shorten_path(text, SHOWN_PATH) : text;
}

void open_or_activate(TextKit& kit, WindowHandle& window, int top, int left, int bottom, int right,
                      FrameStyle frame) {
    // An existing window is reused only if it can still be activated. Otherwise a new one is
    // opened, and its handle, possibly NO_WINDOW, replaces the old one.
    if (window != NO_WINDOW && kit.window_activate(window)) return;
    WindowLook look = shell_look();
    look.frame = frame;
    window = kit.open_window(top, left, bottom, right, look);
}

}  // namespace

void show_current_settings(Shell& shell) {
    TextKit& kit = shell.kit;
    // Remembered so that whatever was active before the redraw, such as an open pull-down, is
    // active again afterwards.
    WindowHandle previous = kit.active_window();
    open_or_activate(kit, shell.settings_window, 8, 8, 16, 72, FrameStyle::Single);
    if (shell.settings_window != NO_WINDOW) {
        kit.window_clear();
        kit.window_title(" Current Settings ", shell_colours().bold);
        kit.window_goto(1, 1);
        kit.window_write("Default Dir:      " + shorten_directory(shell.default_dir, 40));
        kit.window_goto(3, 1);
        kit.window_write("Selected Slide:   " + shown_selection(shell.selected_slide));
        kit.window_goto(5, 1);
        kit.window_write("Selected Library: " + shown_selection(shell.selected_library));
        kit.window_goto(6, 1);
        kit.window_write("Selected Entry:   " + shell.selected_entry);
    }
    open_or_activate(kit, shell.key_line, 22, 0, 24, 79, FrameStyle::None);
    if (shell.key_line != NO_WINDOW) {
        kit.window_clear();
        std::string keys = "F1 = Help, ";
        // library_selected comes from the last refresh_menu_states, so callers refresh first to
        // keep F2 in step with the selection.
        if (shell.library_selected) keys += "F2 = Select Entry, ";
        keys += "F3 = Open Slide, F4 = Open Library";
        kit.window_write_centred(2, keys, shell_colours().normal);
    }
    // A menu open over the settings window stays on top of it.
    if (previous != NO_WINDOW) kit.window_activate(previous);
}

// Every call sets every listed item from the current selections, so the order in which selections
// changed doesn't matter.
void refresh_menu_states(Shell& shell) {
    bool s = is_selected(shell.selected_slide);
    bool l = is_selected(shell.selected_library);
    bool e = is_selected(shell.selected_entry);
    shell.library_selected = l;
    auto enable = [&shell](int id, bool on) { set_item_enabled(shell.kit, shell.menus, id, on); };
    // Create Library needs only a slide, while Add Slide and Update Entry below need both a slide
    // and a library.
    for (int id : {CLOSE_SLIDE, SHOW_SLIDE, PRINT_SLIDE, SLIDE_TO_DXF, SLIDE_TO_HPGL, SLIDE_TO_NEW, SLIDE_TO_OLD,
                   CREATE_LIBRARY}) {
        enable(id, s);
    }
    for (int id : {SELECT_ENTRY, CLOSE_LIBRARY, EXPLODE_LIBRARY, MERGE_LIBRARIES, LIST_LIBRARY, BROWSE_LIBRARY}) {
        enable(id, l);
    }
    for (int id : {DELETE_ENTRY, EXTRACT_ENTRY, REMOVE_ENTRY, VIEW_ENTRY, PRINT_ENTRY, ENTRY_TO_DXF, ENTRY_TO_HPGL}) {
        enable(id, e);
    }
    enable(ADD_SLIDE, s && l);
    enable(UPDATE_ENTRY, s && l);
    // Display and Output are enabled by a slide or an entry; Library is also enabled when only a
    // library is selected.
    enable(BAR_DISPLAY, s || e);
    enable(BAR_OUTPUT, s || e);
    enable(BAR_LIBRARY, s || e || l);
    enable(SAVE_SETTINGS, changes_made);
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
    // "C:\DOS" becomes "C:\DOS\" and "/tmp" becomes "/tmp/"; any path containing a backslash gets
    // a backslash.
    bool host_form = path.find('/') != std::string::npos && path.find('\\') == std::string::npos;
    return path + (host_form ? '/' : '\\');
}

void change_directory(Shell& shell) {
    std::string typed;
    // A cancelled or empty entry keeps the old directory, and the settings window is redrawn
    // either way.
    if (shell.windows.read_line("Enter new path: ", 78, typed) && !typed.empty()) {
        std::string directory = directory_part(with_separator(typed));
        shell.default_dir = upper_ascii(directory);
    }
    show_current_settings(shell);
}

// After a File action: the enabling and the settings window brought up to
// date, the window that was active when it started active again.
void after_file_action(Shell& shell, WindowHandle remembered) {
    // Activating the remembered window first makes it the one show_current_settings returns to.
    // The second activation restores it whatever the refresh and redraw left active.
    shell.kit.window_activate(remembered);
    refresh_menu_states(shell);
    show_current_settings(shell);
    shell.kit.window_activate(remembered);
}

// Open Slide and Open Library; `running` keeps a second start by the function
// key, while the picker is open, from opening a second picker.
void open_file(Shell& shell, bool& running, const char* wildcard, const char* nothing_message,
               std::string& selection, bool clears_entry) {
    // A second start while the picker is open returns at once, because running is cleared only
    // after the picker has closed.
    if (running) return;
    running = true;
    WindowHandle remembered = shell.kit.active_window();
    PickList list{.top = 4, .left = 8, .bottom = 16, .right = 72, .look = shell_look()};
    // The picker lists default_dir joined with the wildcard, for example "C:\DWG\" + "*.SLD".
    FilePick pick = pick_file(shell.kit, list, shell.default_dir + wildcard);
    switch (pick.outcome) {
        case FilePickOutcome::Chosen:
            selection = pick.path;
            // A new library drops the entry, since the entry named something in the old library.
            if (clears_entry) shell.selected_entry = NONE_SELECTED;
            break;
        case FilePickOutcome::NothingToList: shell.windows.message_box(nothing_message); break;
        case FilePickOutcome::UnreadableDirectory: shell.windows.message_box(UNREADABLE_DIRECTORY_MESSAGE); break;
        case FilePickOutcome::Cancelled: break;
    }
    after_file_action(shell, remembered);
    running = false;
    shell.kit.mouse_show();
}

void open_slide(Shell& shell) {
    open_file(shell, shell.opening_slide, "*.SLD", "No Slides in Current Directory", shell.selected_slide, false);
}

void open_library(Shell& shell) {
    open_file(shell, shell.opening_library, "*.SLB", "No Libraries in Current Directory", shell.selected_library, true);
}

void close_slide(Shell& shell) {
    shell.selected_slide = NONE_SELECTED;
    refresh_menu_states(shell);
    show_current_settings(shell);
}

void close_library(Shell& shell) {
    shell.selected_library = NONE_SELECTED;
    shell.selected_entry = NONE_SELECTED;
    refresh_menu_states(shell);
    show_current_settings(shell);
}

void select_library_entry(Shell& shell) {
    if (shell.selecting_entry) return;
    shell.selecting_entry = true;
    WindowHandle remembered = shell.kit.active_window();
    std::vector<std::string> names;
    if (entry_names_or_message(shell.windows, shell.selected_library, names)) {
        // The list grows with the library: every entry can be chosen, however many.
        int rows = static_cast<int>(std::min<std::size_t>(names.size(), INT_MAX - 8));
        int choice = shell.windows.pick_list(4, 33, std::min(rows + 5, 23), 46, names, 0);
        if (choice >= 0) shell.selected_entry = names[static_cast<std::size_t>(choice)];
    }
    // The name list is emptied and its memory released before the redraw.
    names.clear();
    names.shrink_to_fit();
    after_file_action(shell, remembered);
    shell.selecting_entry = false;
    shell.kit.mouse_show();
}

// ---- Quit ------------------------------------------------------------------------

void confirm_quit(Shell& shell) {
    TextKit& kit = shell.kit;
    WindowHandle window = kit.open_window(9, 18, 14, 62, shell_look());
    if (window != NO_WINDOW) {
        kit.window_title(" Confirm ", shell_colours().bold);
        kit.window_goto(1, 3);
        kit.window_write("Really quit Navora?");
    }
    // Only row 1, "Yes", counts as consent; "No" or a cancel sets quit_declined. The list is shown
    // even if the confirm window failed to open.
    shell.quit_declined = shell.windows.pick_list(10, 51, 13, 55, {"No", "Yes"}, 0) != 1;
    if (window != NO_WINDOW) kit.window_close();
}

// The DOS current directory as the shell keeps it, ending in a separator.
std::string current_directory() {
    char buffer[PATH_MAX + 1];
    // If getcwd fails, the shell starts from "./".
    if (!::getcwd(buffer, sizeof buffer)) return "./";
    return with_separator(buffer);
}

void run_menu_loop(Shell& shell) {
    for (;;) {
        build_menus(shell);
        show_current_settings(shell);
        refresh_menu_states(shell);
        // Cleared each round so that a "No" from an earlier round doesn't carry over.
        shell.quit_declined = false;
        int ended_by = run_menu(shell.kit, shell.menus, 0);
        // The loop returns only when the run ended other than by ESC and the quit was not
        // declined; otherwise a new round starts.
        if (ended_by != MENU_ESCAPED && !shell.quit_declined) return;
    }
}

}  // namespace

void run_shell() {
    // write_banner is registered to run when the program ends.
    at_program_end(write_banner);
    Shell shell;
    TextKit& kit = shell.kit;
    shell.default_dir = current_directory();
    // The shell works on a copy of the stored options, and Save Settings writes that copy back.
    shell.options = program_settings.options;

    kit.video_start();
    if (kit.mouse_init()) kit.mouse_enable(true);
    kit.clear_screen(shell_colours().normal);
    kit.cursor_hide();
    // A failure to load help is reported, but the shell still runs.
    if (!setup_help(kit, program_data_file("NAVORA.HLP"))) {
        shell.windows.message_box("Help system will not be available. Not enough memory.");
    }
    kit.clear_screen(shell_colours().normal);

    run_menu_loop(shell);

    // The screen is cleared in the attribute under the cursor before the cursor is shown again.
    kit.clear_screen(kit.attribute_at_cursor());
    kit.cursor_restore();
    // The terminal is given back before the closing lines are written to it.
    kit.video_end();
}

}  // namespace navora
