// The shell's own windows over the text-window kit: the colours of the colour
// roles, the input window and pick lists the actions open, and the windowed
// forms of the error line, the status line and the overwrite question.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/interaction.h"

namespace navora {

// The colour roles as they are now (they change in the colour menu).
struct ShellColours {
    std::uint8_t normal, bold, menu_graphics, highlight, unselectable;
};
ShellColours shell_colours();

// A pick list's and a menu's window at the given corners, single frame, in
// the shell's colours.
struct PickList;
struct Menu;
PickList shell_pick_look(int top, int left, int bottom, int right);
Menu shell_menu_look(int top, int left, int bottom, int right);

// A window at rows 12-14, columns 5-75 with `prompt` and an input line of at
// most `limit` characters, the text cursor shown while it is read. False when
// the input was cancelled (Escape).
bool read_line_window(const std::string& prompt, int limit, std::string& text);

// A pick list at the given corners, single frame in the shell's colours; the
// index chosen, or -1 when cancelled (or when the list is empty or too wide to
// show). A non-empty `title` is set centred in the top frame when it opens.
int shell_pick_list(int top, int left, int bottom, int right, const std::vector<std::string>& texts, int initial,
                    const std::string& title = {});

// The error box with one message; waits for a key.
void message_box(const std::string& text);

// The error box's text for a directory that cannot be listed, worded as the
// DOS program worded it.
inline constexpr const char* UNREADABLE_DIRECTORY_MESSAGE = "Dos Error.  Check directory specification.";

// The whole text screen kept while a graphics operation runs, and the global
// keys (the help key) off meanwhile. False when there is no memory for the copy.
bool leave_text_screen();
void return_to_text_screen();

// Installs the windowed report_error, show_status and overwrite question.
void install_shell_reporting();

// The shell's way of talking to the user while an operation runs: the status
// window, the overwrite question in a window, failures in the error box.
class ShellInteraction final : public Interaction {
   public:
    void status(std::string_view text) override;
    using Interaction::status;
    bool confirm_overwrite(const std::string& path) override;
    void report(const Failure& failure) override;
};
ShellInteraction& shell_interaction();

}  // namespace navora
