/*
 * Picks this run's display once, builds the matching presenter on first use, and installs a
 * keyboard host that links key waits to screen showing. The host shows the framebuffer only when
 * graphics_screen.changes differs from the count last shown, and at most once per 40 ms unless an
 * immediate refresh is asked for. Before each wait for input it shows the screen and takes a
 * snapshot. A window that cannot be made falls back to the terminal or to headless, with a note on
 * standard error.
 */
#include "screen/presenter.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "screen/graphics.h"
#include "screen/snapshot.h"

namespace navora {

DisplayKind display_kind() {
    // The static lambda runs on the first call only, so the choice stays fixed for the run; an
    // unknown NAVORA_DISPLAY value falls through to detection.
    static const DisplayKind kind = [] {
        const char* value = std::getenv("NAVORA_DISPLAY");
        std::string name = value ? value : "";
        if (name == "headless") return DisplayKind::Headless;
        if (name == "terminal") return DisplayKind::Terminal;
        if (name == "window") return DisplayKind::Window;
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        // A window needs a non-empty DISPLAY or WAYLAND_DISPLAY and a display that answers.
        if (((x11 && *x11) || (wayland && *wayland)) && window_reachable()) return DisplayKind::Window;
        return stdout_is_terminal() ? DisplayKind::Terminal : DisplayKind::Headless;
    }();
    return kind;
}

namespace {

// The keyboard's view of the screens: this run's presenter and the graphics
// screen it shows.
class ScreensBehindKeyboard final : public KeyboardHost {
   public:
    void refresh(bool now) override {
        long t = coarse_milliseconds();
        // Nothing changed since the last showing: no work, even when `now` is set.
        if (graphics_screen.changes == presented_changes_) return;
        // Example: last refresh at 1000 ms, t = 1030 without `now` is skipped, and t = 1040 shows.
        if (!now && t - last_refresh_ < REFRESH_INTERVAL_MS) return;
        last_refresh_ = t;
        // The count is recorded even while graphics are closed, so later calls skip until
        // something is drawn.
        presented_changes_ = graphics_screen.changes;
        if (graphics_screen.open) presenter().present();
    }
    void poll_input(const InputSink& sink, int timeout_ms) override { presenter().poll_input(sink, timeout_ms); }
    void before_wait() override {
        refresh(true);
        take_snapshot();
    }
    bool input_gone() const override {
        return display_kind() == DisplayKind::Headless || presenter().input_closed();
    }
    bool has_mouse() const override { return presenter().has_mouse(); }
    void show_mouse(bool shown) override { presenter().show_mouse(shown); }
    void warp_mouse(int x, int y) override { presenter().warp_mouse(x, y); }
    void enable_mouse(bool enabled) override { presenter().enable_mouse(enabled); }
    // With graphics closed, the 640 x 200 text-mode mouse grid is reported.
    int screen_width() const override { return graphics_screen.open ? graphics_screen.width : 640; }
    int screen_height() const override { return graphics_screen.open ? graphics_screen.height : 200; }

   private:
    static constexpr long REFRESH_INTERVAL_MS = 40;  // how often a drawing in progress is shown
    long last_refresh_ = 0;
    std::uint64_t presented_changes_ = 0;
};

// Registered with the keyboard by the initialiser below, during static initialisation.
ScreensBehindKeyboard screens_behind_keyboard;

// The screens stand behind the keyboard from the start of any program that has them.
[[maybe_unused]] const bool keyboard_host_installed = (set_keyboard_host(&screens_behind_keyboard), true);

}  // namespace

Presenter& presenter() {
    static std::unique_ptr<Presenter> chosen = [] {
        std::unique_ptr<Presenter> made;
        switch (display_kind()) {
            case DisplayKind::Window:
                made = make_window_presenter();
                // Without a window, a terminal on standard output is the next choice, else
                // headless.
                if (!made && stdout_is_terminal()) {
                    console_write_error("\nNo window can be opened here; the terminal shows the screen instead.\n");
                    made = make_terminal_presenter();
                } else if (!made) {
                    console_write_error("\nNo window can be opened here; the screen is not shown.\n");
                    made = make_headless_presenter();
                }
                break;
            case DisplayKind::Terminal: made = make_terminal_presenter(); break;
            case DisplayKind::Headless: made = make_headless_presenter(); break;
        }
        return made;
    }();
    return *chosen;
}

}  // namespace navora
