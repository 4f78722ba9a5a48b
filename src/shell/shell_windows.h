// The shell's windows over the text-window kit: the boxes, lists and input
// lines that the menu actions open, in the shell's colours, and the windowed
// forms of the error line, the status line and the overwrite question.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace navora {

// The error box with one message; waits for a key.
void message_box(const std::string& text);

// A window at rows 12-14, columns 5-75 with `prompt` and an input line of at
// most `limit` characters. False when the input was cancelled (Escape).
bool read_line_window(const std::string& prompt, int limit, std::string& text);

// A pick list at the given corners, single frame in the shell's colours; the
// index chosen, or -1 when cancelled or when the texts do not fit. A non-empty
// `title` is set centred in the top frame when the list opens.
int pick_from_list(int top, int left, int bottom, int right, const std::vector<std::string>& texts, int initial,
                   const std::string& title = {});

// The whole text screen saved and put back around a graphics operation; false
// when there is no memory for the copy.
bool save_text_screen();
void restore_text_screen();

// The global keys (the help key) are off while an operation runs.
void suspend_global_keys_for_operation();
void restore_global_keys_after_operation();

// Installs the windowed report_error, show_status and overwrite question.
void install_shell_reporting();

}  // namespace navora
