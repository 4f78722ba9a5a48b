/*
 * Decides once per run how the screen is shown, and builds the matching presenter once.
 * NAVORA_DISPLAY names the kind; otherwise a non-empty DISPLAY or WAYLAND_DISPLAY with a reachable
 * window gives a window, a terminal stdout gives the terminal, and anything else runs headless.
 */
#include "platform/presenter.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/console.h"

namespace navora {

DisplayKind display_kind() {
    static const DisplayKind kind = [] {
        const char* value = std::getenv("NAVORA_DISPLAY");
        std::string name = value ? value : "";
        if (name == "headless") return DisplayKind::Headless;
        if (name == "terminal") return DisplayKind::Terminal;
        if (name == "window") return DisplayKind::Window;
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (((x11 && *x11) || (wayland && *wayland)) && window_reachable()) return DisplayKind::Window;
        return stdout_is_terminal() ? DisplayKind::Terminal : DisplayKind::Headless;
    }();
    return kind;
}

Presenter& presenter() {
    static std::unique_ptr<Presenter> chosen = [] {
        std::unique_ptr<Presenter> made;
        switch (display_kind()) {
            case DisplayKind::Window:
                made = make_window_presenter();
                // A window that cannot be made falls back to the terminal when stdout is one, and
                // to headless otherwise, with a message either way.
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
