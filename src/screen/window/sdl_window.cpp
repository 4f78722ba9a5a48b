// The window module: an SDL2 window that shows an indexed picture scaled to
// fit, always with 4:3 proportions (the shape of the monitor the adapters
// drove), so that a 640 x 200 CGA or 640 x 350 EGA picture is not shown
// squashed. Black bars fill what the window's own shape leaves over. The
// window can be resized and maximised; Alt+Enter or F11 switches full screen.
// Mouse positions are mapped back to picture pixels.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "screen/window_module.h"

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
// Zero while no texture exists, so a later make_texture always creates one.
int picture_width = 0, picture_height = 0;  // the texture's size
// Set by open, cleared by hide and stop; draw, present and warp_mouse do nothing while it is
// false.
bool shown = false;
// Reused by every present so the conversion buffer is not allocated each frame.
std::vector<std::uint32_t> argb;

struct Rect {
    int x = 0, y = 0, w = 1, h = 1;
};

// The largest 4:3 rectangle centred in an area of width x height.
Rect picture_rect(int width, int height) {
    Rect r;
    width = std::max(1, width);
    height = std::max(1, height);
    // Compared in long to avoid overflow; a 1000 x 600 area is too wide (3000 > 2400), so the
    // picture is 800 x 600 at x 100.
    if (static_cast<long>(width) * 3 > static_cast<long>(height) * 4) {
        r.h = height;
        r.w = std::max(1, height * 4 / 3);
    } else {
        r.w = width;
        r.h = std::max(1, width * 3 / 4);
    }
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    return r;
}

// The picture's rectangle in window coordinates (where mouse events are).
Rect window_rect() {
    int w = 1, h = 1;
    if (window) SDL_GetWindowSize(window, &w, &h);
    return picture_rect(w, h);
}

void draw() {
    if (!renderer || !texture || !shown) return;
    int w = 1, h = 1;
    // Draws in the renderer's output pixels, falling back to the window size when that query
    // fails.
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) SDL_GetWindowSize(window, &w, &h);
    Rect r = picture_rect(w, h);
    SDL_Rect target{r.x, r.y, r.w, r.h};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    // Clearing to black each frame paints the bars around the picture.
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
}

int start() {
    // Ctrl-C in the terminal stays Ctrl-Break: SDL must not take SIGINT.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Returning 0 tells the caller no display answers.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 0;
    // Without a display SDL falls back to drivers that show nothing.
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string name = driver ? driver : "";
    // These drivers open no visible window, so they count as no display.
    if (name == "offscreen" || name == "dummy" || name == "evdev") {
        SDL_Quit();
        return 0;
    }
    return 1;
}

bool make_texture(int width, int height) {
    // A same-sized texture is kept, contents and all.
    if (texture && width == picture_width && height == picture_height) return true;
    if (texture) SDL_DestroyTexture(texture);
    // Whole dots stay sharp: nearest-neighbour scaling.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    // On failure both sizes go back to zero, so the next call tries to create the texture again.
    picture_width = texture ? width : 0;
    picture_height = texture ? height : 0;
    return texture != nullptr;
}

int open(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    // Later opens reuse the window and renderer; only the texture may change size.
    if (!window) {
        // First shown at the largest whole multiple of the 4:3 picture that
        // fits the desktop.
        int shown_width = width, shown_height = width * 3 / 4;
        SDL_Rect usable{0, 0, 1280, 1024};
        SDL_GetDisplayUsableBounds(0, &usable);
        // The factor stays at least 1 even when the picture is larger than the desktop.
        int factor = std::max(1, std::min((usable.w - 16) / shown_width, (usable.h - 48) / shown_height));
        window = SDL_CreateWindow("Navora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, shown_width * factor,
                                  shown_height * factor, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        if (!window) return 0;
        SDL_SetWindowMinimumSize(window, 160, 120);
        renderer = SDL_CreateRenderer(window, -1, 0);
        // Falls back to the software renderer when no other renderer can be created.
        if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) return 0;
    }
    if (!make_texture(width, height)) return 0;
    // The system pointer starts hidden; show_mouse turns it on.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    shown = true;
    return 1;
}

void present(const std::uint8_t* pixels, int width, int height, const std::uint32_t* palette, int colours) {
    if (!shown || width <= 0 || height <= 0 || !make_texture(width, height)) return;
    std::uint32_t table[256];
    // Every byte value gets an opaque entry. With 16 colours, pixel value 20 shows black, and the
    // top byte of each palette entry is dropped.
    for (int c = 0; c < 256; ++c) table[c] = 0xFF000000u | (c < colours ? palette[c] & 0xFFFFFFu : 0u);
    std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    argb.resize(count);
    for (std::size_t i = 0; i < count; ++i) argb[i] = table[pixels[i]];
    // The pitch is width * 4 bytes, one ARGB8888 word per dot.
    SDL_UpdateTexture(texture, nullptr, argb.data(), width * 4);
    draw();
}

void hide() {
    if (window) SDL_HideWindow(window);
    shown = false;
}

void toggle_full_screen() {
    if (!window) return;
    // Full screen here means desktop-sized full screen, so toggling never changes the display
    // mode.
    bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    draw();
}

// A window position to a picture pixel; a position on a bar goes to the
// nearest edge of the picture.
void to_picture(int wx, int wy, int& x, int& y) {
    Rect r = window_rect();
    int width = std::max(1, picture_width), height = std::max(1, picture_height);
    // Window 1000 x 600 gives picture rectangle x 100, w 800; with 640 picture pixels, wx 500 maps
    // to 400 * 640 / 800 = 320, wx 50 clamps to 0, and wx 950 clamps to 639.
    long px = (static_cast<long>(wx) - r.x) * width;
    long py = (static_cast<long>(wy) - r.y) * height;
    x = static_cast<int>(std::clamp(px < 0 ? -1 : px / r.w, 0L, static_cast<long>(width - 1)));
    y = static_cast<int>(std::clamp(py < 0 ? -1 : py / r.h, 0L, static_cast<long>(height - 1)));
}

int bios_code_of(const SDL_Keysym& key) {
    bool numlock = key.mod & KMOD_NUM;
    switch (key.sym) {
        case SDLK_ESCAPE: return navora::KEY_ESC;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return navora::KEY_RETURN;
        case SDLK_BACKSPACE: return navora::KEY_BACKSPACE;
        case SDLK_TAB: return navora::KEY_TAB;
        case SDLK_UP: return navora::KEY_UP;
        case SDLK_DOWN: return navora::KEY_DOWN;
        case SDLK_LEFT: return navora::KEY_LEFT;
        case SDLK_RIGHT: return navora::KEY_RIGHT;
        case SDLK_HOME: return navora::KEY_HOME;
        case SDLK_END: return navora::KEY_END;
        case SDLK_PAGEUP: return navora::KEY_PGUP;
        case SDLK_PAGEDOWN: return navora::KEY_PGDN;
        case SDLK_INSERT: return navora::KEY_INS;
        case SDLK_DELETE: return navora::KEY_DEL;
        case SDLK_KP_PLUS: return '+';
        case SDLK_KP_MINUS: return '-';
        case SDLK_KP_MULTIPLY: return '*';
        // With NumLock on, keypad digits give 0 here and arrive as text input instead.
        case SDLK_KP_8: return numlock ? 0 : navora::KEY_UP;
        case SDLK_KP_2: return numlock ? 0 : navora::KEY_DOWN;
        case SDLK_KP_4: return numlock ? 0 : navora::KEY_LEFT;
        case SDLK_KP_6: return numlock ? 0 : navora::KEY_RIGHT;
        case SDLK_KP_7: return numlock ? 0 : navora::KEY_HOME;
        case SDLK_KP_1: return numlock ? 0 : navora::KEY_END;
        case SDLK_KP_9: return numlock ? 0 : navora::KEY_PGUP;
        case SDLK_KP_3: return numlock ? 0 : navora::KEY_PGDN;
        case SDLK_KP_0: return numlock ? 0 : navora::KEY_INS;
        case SDLK_KP_PERIOD: return numlock ? 0 : navora::KEY_DEL;
        default: break;
    }
    // F1 to F10 map to KEY_F1 and the nine codes counting down from it, F3 giving KEY_F1 - 2.
    if (key.sym >= SDLK_F1 && key.sym <= SDLK_F10) return navora::KEY_F1 - static_cast<int>(key.sym - SDLK_F1);
    // Control and a letter: the control character, as on the PC.
    if ((key.mod & KMOD_CTRL) && key.sym >= SDLK_a && key.sym <= SDLK_z) return static_cast<int>(key.sym - SDLK_a + 1);
    return 0;  // printable keys arrive as text
}

void handle(const SDL_Event& event, const NavoraWindowSink& sink) {
    int x = 0, y = 0;
    switch (event.type) {
        // Quitting and closing the window both reach the program as the break key.
        case SDL_QUIT:
            if (sink.break_key) sink.break_key();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    if (sink.break_key) sink.break_key();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                // Redraws from the texture already held, since the picture did not change.
                case SDL_WINDOWEVENT_RESTORED: draw(); break;
                default: break;
            }
            break;
        case SDL_KEYDOWN: {
            const SDL_Keysym& key = event.key.keysym;
            // The window's own keys; the program never sees them.
            if (key.sym == SDLK_F11 || ((key.mod & KMOD_ALT) && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER))) {
                // Auto-repeat is ignored, so holding the key toggles only once.
                if (!event.key.repeat) toggle_full_screen();
                break;
            }
            bool ctrl = key.mod & KMOD_CTRL;
            // Checked before bios_code_of, so Ctrl+C never becomes control character 3.
            if ((ctrl && key.sym == SDLK_c) || key.sym == SDLK_PAUSE) {
                if (sink.break_key) sink.break_key();
                break;
            }
            int code = bios_code_of(key);
            if (code && sink.key) sink.key(code);
            break;
        }
        case SDL_TEXTINPUT:
            for (const char* p = event.text.text; *p; ++p) {
                auto c = static_cast<unsigned char>(*p);
                // Only printable ASCII bytes pass; every byte of a multi-byte UTF-8 character is
                // 128 or above and is dropped.
                if (c >= 32 && c < 127 && sink.key) sink.key(c);
            }
            break;
        case SDL_MOUSEMOTION:
            to_picture(event.motion.x, event.motion.y, x, y);
            if (sink.mouse_move) sink.mouse_move(x, y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Buttons other than left and right, such as the middle button, are ignored.
            if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT) break;
            to_picture(event.button.x, event.button.y, x, y);
            int button = event.button.button == SDL_BUTTON_RIGHT ? navora::RIGHT_BUTTON : navora::LEFT_BUTTON;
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

void poll(const NavoraWindowSink* sink, int timeout_ms) {
    if (!sink) return;
    SDL_Event event;
    // Blocks for the first event only when a positive timeout is given, then drains the queue
    // without waiting.
    if (timeout_ms > 0 && SDL_WaitEventTimeout(&event, timeout_ms)) handle(event, *sink);
    while (SDL_PollEvent(&event)) handle(event, *sink);
}

void show_mouse(int on) { SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE); }

void warp_mouse(int x, int y) {
    // Does nothing until a picture is shown, since the mapping needs the picture's size.
    if (!window || !shown || picture_width <= 0 || picture_height <= 0) return;
    Rect r = window_rect();
    // The middle of the picture pixel.
    int wx = r.x + static_cast<int>((2L * x + 1) * r.w / (2L * picture_width));
    int wy = r.y + static_cast<int>((2L * y + 1) * r.h / (2L * picture_height));
    SDL_WarpMouseInWindow(window, wx, wy);
}

void stop() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    shown = false;
    // SDL_Quit runs last, after every object it owns has been destroyed.
    SDL_Quit();
}

// The order follows the fields of NavoraWindowFunctions.
const NavoraWindowFunctions FUNCTIONS{start, open, present, hide, poll, show_mouse, warp_mouse, stop};

}  // namespace

// Default visibility lets the loader find the function by name; a version other than
// NAVORA_WINDOW_VERSION gets null.
extern "C" __attribute__((visibility("default"))) const NavoraWindowFunctions* navora_window_functions(int version) {
    return version == NAVORA_WINDOW_VERSION ? &FUNCTIONS : nullptr;
}
