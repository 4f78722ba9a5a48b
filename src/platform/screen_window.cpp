// A window (SDL2): the graphics screen at the adapter's size, scaled by a whole
// factor to fit the desktop; keyboard and mouse are the window's.
#include "platform/presenter.h"

#if NAVORA_HAVE_SDL

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/text_raster.h"

namespace navora {

namespace {

// Turns a key press into the BIOS-style key code the sink takes, or 0 when the key is left to
// SDL_TEXTINPUT. Keypad digits and the period give cursor keys only with Num Lock off; with it on
// they give 0, so the digit arrives as text instead.
int bios_code_of(const SDL_Keysym& key) {
    bool numlock = key.mod & KMOD_NUM;
    switch (key.sym) {
        case SDLK_ESCAPE: return KEY_ESC;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KEY_RETURN;
        case SDLK_BACKSPACE: return KEY_BACKSPACE;
        case SDLK_TAB: return KEY_TAB;
        case SDLK_UP: return KEY_UP;
        case SDLK_DOWN: return KEY_DOWN;
        case SDLK_LEFT: return KEY_LEFT;
        case SDLK_RIGHT: return KEY_RIGHT;
        case SDLK_HOME: return KEY_HOME;
        case SDLK_END: return KEY_END;
        case SDLK_PAGEUP: return KEY_PGUP;
        case SDLK_PAGEDOWN: return KEY_PGDN;
        case SDLK_INSERT: return KEY_INS;
        case SDLK_DELETE: return KEY_DEL;
        case SDLK_KP_PLUS: return '+';
        case SDLK_KP_MINUS: return '-';
        case SDLK_KP_MULTIPLY: return '*';
        case SDLK_KP_8: return numlock ? 0 : KEY_UP;
        case SDLK_KP_2: return numlock ? 0 : KEY_DOWN;
        case SDLK_KP_4: return numlock ? 0 : KEY_LEFT;
        case SDLK_KP_6: return numlock ? 0 : KEY_RIGHT;
        case SDLK_KP_7: return numlock ? 0 : KEY_HOME;
        case SDLK_KP_1: return numlock ? 0 : KEY_END;
        case SDLK_KP_9: return numlock ? 0 : KEY_PGUP;
        case SDLK_KP_3: return numlock ? 0 : KEY_PGDN;
        case SDLK_KP_0: return numlock ? 0 : KEY_INS;
        case SDLK_KP_PERIOD: return numlock ? 0 : KEY_DEL;
        default: break;
    }
    // F1 to F10 count down from KEY_F1: F3, for instance, gives KEY_F1 - 2. Keys past F10 fall
    // through to 0.
    if (key.sym >= SDLK_F1 && key.sym <= SDLK_F10) return KEY_F1 - static_cast<int>(key.sym - SDLK_F1);
    // Control and a letter: the control character, as on the PC.
    if ((key.mod & KMOD_CTRL) && key.sym >= SDLK_a && key.sym <= SDLK_z) return static_cast<int>(key.sym - SDLK_a + 1);
    return 0;  // printable keys arrive as text
}

// Shows either the graphics screen or the rasterized text screen in one SDL window. The window is
// created hidden on first use, only hidden afterwards and then reused, and its texture is rebuilt
// only when the picture size changes. argb is a scratch buffer reused by every frame.
struct WindowPresenter final : Presenter {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    // width and height are the texture's picture size in dots, not the window's; factor is the
    // whole scale from picture to window.
    int width = 0, height = 0, factor = 1;
    // While this is false no window is visible, and poll_input reads the terminal instead.
    bool shown = false;
    std::vector<std::uint32_t> argb;

    // Frees the SDL objects in the reverse order of their creation, then shuts down the SDL that
    // window_reachable started.
    ~WindowPresenter() override {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    bool open_graphics() override { return open_window(graphics_screen.width, graphics_screen.height); }

    // The window at a picture size (the graphics screen's, or the text screen's pixels).
    bool open_window(int picture_width, int picture_height) {
        SDL_Rect usable{0, 0, 1280, 1024};
        SDL_GetDisplayUsableBounds(0, &usable);
        // The largest whole factor at which the picture fits the usable desktop, keeping 16 dots
        // across and 48 down for the frame. A 640 x 400 picture on 1920 x 1040 gives min(1904/640,
        // 992/400) = min(2, 2) = 2. The factor is never below 1, so a small desktop gets a window
        // larger than itself.
        factor = std::max(1, std::min((usable.w - 16) / picture_width, (usable.h - 48) / picture_height));
        if (!window) {
            window = SDL_CreateWindow("Navora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, picture_width * factor,
                                      picture_height * factor, SDL_WINDOW_HIDDEN);
            if (!window) return false;
            renderer = SDL_CreateRenderer(window, -1, 0);
            // Falls back to the software renderer when no default renderer can be made.
            if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
            if (!renderer) return false;
        } else if (width != picture_width || height != picture_height) {
            // When the size has changed, the existing window is resized rather than recreated.
            SDL_SetWindowSize(window, picture_width * factor, picture_height * factor);
        }
        if (!texture || width != picture_width || height != picture_height) {
            if (texture) SDL_DestroyTexture(texture);
            // Nearest-pixel scaling, so each dot becomes a sharp factor x factor block; the hint
            // is set before the texture is created so that it applies to it.
            SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, picture_width,
                                        picture_height);
            width = picture_width;
            height = picture_height;
        }
        if (!shown) {
            // The system pointer is hidden when the window first shows; show_mouse turns it back
            // on.
            SDL_ShowCursor(SDL_DISABLE);
            SDL_ShowWindow(window);
            SDL_RaiseWindow(window);
        }
        shown = true;
        // The window and renderer may exist while the texture failed; that still counts as
        // failure.
        return texture != nullptr;
    }

    // The text screen drawn into pixels by the core, shown like the graphics screen.
    bool text_active = false;
    std::vector<std::uint8_t> text_pixels;
    // Draws the text screen in the window unless the graphics screen is open, which keeps the
    // window to itself. text_active is set only after the window opens, and it stops
    // close_graphics from hiding the text.
    void present_text(const TextScreen& screen, const TextCursor& cursor) override {
        if (graphics_screen.open) return;
        rasterize_text(screen, cursor, text_pixels);
        if (!open_window(TEXT_RASTER_WIDTH, TEXT_RASTER_HEIGHT)) return;
        text_active = true;
        show_pixels(text_pixels.data(), text_pixels.size(), TEXT_RASTER_WIDTH);
    }
    // Clearing text_active first lets close_graphics actually hide the window.
    void end_text() override {
        text_active = false;
        close_graphics();
    }

    void close_graphics() override {
        if (text_active) return;  // the text screen takes the window back
        // Hidden, not destroyed, so the next open_window reuses the window, renderer and texture.
        if (window) SDL_HideWindow(window);
        shown = false;
    }

    // Draws only while the graphics screen is open and the window visible. If the graphics screen
    // changed size, the window is reopened at the new size before the frame is copied.
    void present() override {
        if (!shown || !texture || !graphics_screen.open) return;
        if (width != graphics_screen.width || height != graphics_screen.height) open_graphics();
        show_pixels(graphics_screen.pixels.data(), graphics_screen.pixels.size(), graphics_screen.width);
    }

    // Maps each palette number through a 256-entry lookup to opaque ARGB and uploads the frame
    // with a pitch of row_length dots of 4 bytes. In graphics the adapter's current colours apply;
    // for text only the low four bits count, picking one of the 16 PC colours.
    void show_pixels(const std::uint8_t* pixels, std::size_t count, int row_length) {
        if (!texture) return;
        std::uint32_t colours[256];
        for (int c = 0; c < 256; ++c) colours[c] = 0xFF000000u | (graphics_screen.open ? shown_colour(c) : PC_COLOURS[static_cast<std::size_t>(c & 15)]);
        argb.resize(count);
        for (std::size_t i = 0; i < count; ++i) argb[i] = colours[pixels[i]];
        SDL_UpdateTexture(texture, nullptr, argb.data(), row_length * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }

    // Turns window coordinates into picture dots by the ratio of picture size to current window
    // size, clamped to the picture. With a 1280-wide window over a 640-wide picture, x 1000
    // becomes 500. The max(1, ...) guards keep a zero size from dividing by zero.
    void to_screen(int wx, int wy, int& x, int& y) const {
        int w = 1, h = 1;
        if (window) SDL_GetWindowSize(window, &w, &h);
        x = std::clamp(wx * std::max(1, width) / std::max(1, w), 0, std::max(0, width - 1));
        y = std::clamp(wy * std::max(1, height) / std::max(1, h), 0, std::max(0, height - 1));
        if (!graphics_screen.open) y /= 2;  // text cells count as 8 x 8 dots on the mouse driver's screen
    }

    // Routes one SDL event to the sink's callbacks, skipping any callback that is empty. Closing
    // the window counts as Ctrl-Break, not as leaving.
    void handle(const SDL_Event& event, const InputSink& sink) {
        int x = 0, y = 0;
        switch (event.type) {
            case SDL_QUIT:
                if (sink.break_key) sink.break_key();
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE && sink.break_key) sink.break_key();
                // The window was uncovered, so whichever screen it shows is drawn again.
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    if (graphics_screen.open) present();
                    else if (text_active) show_pixels(text_pixels.data(), text_pixels.size(), TEXT_RASTER_WIDTH);
                }
                break;
            case SDL_KEYDOWN: {
                const SDL_Keysym& key = event.key.keysym;
                bool ctrl = key.mod & KMOD_CTRL;
                // Ctrl-C and Pause give Break and no key code.
                if ((ctrl && (key.sym == SDLK_c || key.sym == SDLK_PAUSE)) || key.sym == SDLK_PAUSE) {
                    if (sink.break_key) sink.break_key();
                    break;
                }
                int code = bios_code_of(key);
                if (code && sink.key) sink.key(code);
                break;
            }
            // Printable ASCII from SDL's text, one key per byte; bytes of 127 and above, such as
            // parts of UTF-8 characters, are dropped.
            case SDL_TEXTINPUT:
                for (const char* p = event.text.text; *p; ++p) {
                    auto c = static_cast<unsigned char>(*p);
                    if (c >= 32 && c < 127 && sink.key) sink.key(c);
                }
                break;
            case SDL_MOUSEMOTION:
                to_screen(event.motion.x, event.motion.y, x, y);
                if (sink.mouse_move) sink.mouse_move(x, y);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                to_screen(event.button.x, event.button.y, x, y);
                int button = event.button.button == SDL_BUTTON_RIGHT ? RIGHT_BUTTON : LEFT_BUTTON;
                // Only the left and right buttons reach the sink.
                if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT) break;
                if (event.type == SDL_MOUSEBUTTONUP) {
                    if (sink.mouse_release) sink.mouse_release(button, x, y);
                } else if (sink.mouse_press) {
                    sink.mouse_press(button, x, y);
                }
                break;
            }
            default: break;
        }
    }

    // Waits up to timeout_ms for a first event, then drains whatever is already queued, so one
    // call blocks no longer than the timeout; a timeout of 0 only drains.
    void poll_input(const InputSink& sink, int timeout_ms) override {
        if (!shown) {
            // No window shows: the text screen is the terminal's.
            if (::isatty(STDIN_FILENO) == 1) poll_terminal_input(sink, timeout_ms);
            else if (timeout_ms > 0) SDL_Delay(static_cast<Uint32>(timeout_ms));
            return;
        }
        SDL_Event event;
        if (timeout_ms > 0) {
            if (SDL_WaitEventTimeout(&event, timeout_ms)) handle(event, sink);
        }
        while (SDL_PollEvent(&event)) handle(event, sink);
    }

    void show_mouse(bool on) override { SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE); }

    void warp_mouse(int x, int y) override {
        if (!window || !shown) return;
        int w = 1, h = 1;
        SDL_GetWindowSize(window, &w, &h);
        // Turns picture dots back into window coordinates, the inverse of to_screen's scaling.
        SDL_WarpMouseInWindow(window, x * w / std::max(1, width), y * h / std::max(1, height));
    }

    bool has_mouse() const override { return true; }
};

}  // namespace

// Decides once per process, on the first call, whether SDL can open a visible window. The answer
// is kept in a function-local static, so SDL_Init runs at most once and later calls return at
// once.
bool window_reachable() {
    static const bool reachable = [] {
        // Ctrl-C in the terminal stays Ctrl-Break: SDL must not take SIGINT.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        // Without a display SDL falls back to drivers that show nothing.
        const char* driver = SDL_GetCurrentVideoDriver();
        std::string name = driver ? driver : "";
        if (name == "offscreen" || name == "dummy" || name == "evdev") {
            // No window will be made, so SDL is shut down again at once.
            SDL_Quit();
            return false;
        }
        return true;
    }();
    return reachable;
}

// Gives null when no window can be shown, leaving the caller to choose another presenter.
std::unique_ptr<Presenter> make_window_presenter() {
    if (!window_reachable()) return nullptr;
    return std::make_unique<WindowPresenter>();
}

}  // namespace navora

#else

namespace navora {
// Built without SDL, no window is ever reachable.
bool window_reachable() { return false; }
std::unique_ptr<Presenter> make_window_presenter() { return nullptr; }
}  // namespace navora

#endif
