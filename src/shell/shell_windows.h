// The shell's own windows over the text-window kit: the colours of the colour
// roles, the input window and pick lists the actions open, and the windowed
// forms of the error line, the status line and the overwrite question.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/interaction.h"
#include "textkit/text_windows.h"

namespace navora {

// The colour roles as they are now (they change in the colour menu).
struct ShellColours {
    std::uint8_t normal, bold, menu_graphics, highlight, unselectable;
};
ShellColours shell_colours();

// The shell's windows, menus and pick lists: a single frame in the colour
// roles as they are now.
WindowLook shell_look();

// The windows an action opens on the shell's kit, and the shell's way of
// talking to the user while an operation runs: the status window, the
// overwrite question in a window, failures in the error box.
class ShellWindows final : public Interaction {
   public:
    explicit ShellWindows(TextKit& kit) : kit_(kit) {}
    ~ShellWindows() override = default;
    ShellWindows(const ShellWindows&) = delete;
    ShellWindows& operator=(const ShellWindows&) = delete;
    TextKit& kit() { return kit_; }

    // A window at rows 12-14, columns 5-75 with `prompt` and an input line of
    // at most `limit` characters, the text cursor shown while it is read.
    // False when the input was cancelled (Escape).
    bool read_line(const std::string& prompt, int limit, std::string& text);

    // A pick list at the given corners in the shell's look; the index chosen,
    // or -1 when cancelled (or when the list is empty or too wide to show). A
    // non-empty `title` is set centred in the top frame when it opens.
    int pick_list(int top, int left, int bottom, int right, const std::vector<std::string>& texts, int initial,
                  const std::string& title = {});

    // The error box with one message; waits for a key.
    void message_box(const std::string& text);

    // The whole text screen kept while a graphics operation runs, and the
    // global keys (the help key) off meanwhile. False when there is no memory
    // for the copy.
    bool leave_text_screen();
    void return_to_text_screen();

    void status(std::string_view text) override;
    using Interaction::status;
    bool confirm_overwrite(const std::string& path) override;
    void report(const Failure& failure) override;

   private:
    void error_in_box(const std::string& line);

    TextKit& kit_;
    WindowHandle status_window_ = NO_WINDOW;
    std::unique_ptr<SavedTextScreen> saved_screen_;
};

// The error box's text for a directory that cannot be listed, worded as the
// DOS program worded it.
inline constexpr const char* UNREADABLE_DIRECTORY_MESSAGE = "Dos Error.  Check directory specification.";

}  // namespace navora
