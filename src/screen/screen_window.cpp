// A window: the graphics screen handed to the window module, which shows it
// scaled to fit; keyboard and mouse are the window's. The module (and with it
// SDL2 and the window system's libraries) is loaded only here, when a window
// is really wanted.
#include "screen/presenter.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "screen/graphics.h"
#include "platform/keyboard.h"
#include "platform/modules.h"
#include "screen/text_raster.h"
#include "screen/window_module.h"

namespace navora {

namespace {

// The module's functions once it has loaded and its window system has
// started; null when there is no window to be had.
const NavoraWindowFunctions* window_functions() {
    static const NavoraWindowFunctions* functions = [] () -> const NavoraWindowFunctions* {
        void* module = load_module("navora_window.so");
        auto entry = reinterpret_cast<NavoraWindowEntry>(module_symbol(module, NAVORA_WINDOW_ENTRY));
        const NavoraWindowFunctions* found = entry ? entry(NAVORA_WINDOW_VERSION) : nullptr;
        if (!found || !found->start()) return nullptr;
        return found;
    }();
    return functions;
}

// The sink of this run (the keyboard has one); the module calls through it.
// On the text screen, cells count as 8 x 8 dots on the mouse driver's screen:
// the picture's rows are halved.
const InputSink* current_sink = nullptr;
int mouse_y(int y) { return graphics_screen.open ? y : y / 2; }
const NavoraWindowSink MODULE_SINK{
    [](int code) { if (current_sink->key) current_sink->key(code); },
    [](int x, int y) { if (current_sink->mouse_move) current_sink->mouse_move(x, mouse_y(y)); },
    [](int button, int x, int y) { if (current_sink->mouse_release) current_sink->mouse_release(button, x, mouse_y(y)); },
    [](int button, int x, int y) { if (current_sink->mouse_press) current_sink->mouse_press(button, x, mouse_y(y)); },
    [] { if (current_sink->break_key) current_sink->break_key(); },
};

struct WindowPresenter final : Presenter {
    const NavoraWindowFunctions& window;
    bool shown = false;

    explicit WindowPresenter(const NavoraWindowFunctions& functions) : window(functions) {}
    ~WindowPresenter() override { window.stop(); }

    bool open_graphics() override {
        shown = window.open(graphics_screen.width, graphics_screen.height) != 0;
        return shown;
    }

    // The text screen drawn into pixels by the core, shown like the graphics screen.
    bool text_active = false;
    std::vector<std::uint8_t> text_pixels;
    void present_text(const TextScreen& screen, const TextCursor& cursor) override {
        if (graphics_screen.open) return;
        rasterize_text(screen, cursor, text_pixels);
        if (!window.open(TEXT_RASTER_WIDTH, TEXT_RASTER_HEIGHT)) return;
        shown = true;
        text_active = true;
        std::uint32_t palette[16];
        for (std::size_t c = 0; c < 16; ++c) palette[c] = PC_COLOURS[c];
        window.present(text_pixels.data(), TEXT_RASTER_WIDTH, TEXT_RASTER_HEIGHT, palette, 16);
    }
    void end_text() override {
        text_active = false;
        close_graphics();
    }

    void close_graphics() override {
        if (text_active) return;  // the text screen takes the window back
        window.hide();
        shown = false;
    }

    void present() override {
        if (!shown || !graphics_screen.open) return;
        const GraphicsScreen& s = graphics_screen;
        std::uint32_t palette[256];
        int colours = s.max_colour > 15 ? 256 : 16;
        for (int c = 0; c < colours; ++c) palette[c] = shown_colour(c);
        window.present(s.pixels.data(), s.width, s.height, palette, colours);
    }

    void poll_input(const InputSink& sink, int timeout_ms) override {
        if (!shown) {
            // No window shows: the text screen is the terminal's.
            if (::isatty(STDIN_FILENO) == 1) poll_terminal_input(sink, timeout_ms);
            else if (timeout_ms > 0) ::usleep(static_cast<useconds_t>(timeout_ms) * 1000);
            return;
        }
        current_sink = &sink;
        window.poll(&MODULE_SINK, timeout_ms);
    }

    void show_mouse(bool on) override { window.show_mouse(on ? 1 : 0); }
    void warp_mouse(int x, int y) override {
        if (shown) window.warp_mouse(x, graphics_screen.open ? y : y * 2);
    }
    bool has_mouse() const override { return true; }
};

}  // namespace

bool window_reachable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x11 && *x11) && !(wayland && *wayland)) return false;
    return window_functions() != nullptr;
}

std::unique_ptr<Presenter> make_window_presenter() {
    if (!window_reachable()) return nullptr;
    return std::make_unique<WindowPresenter>(*window_functions());
}

}  // namespace navora
