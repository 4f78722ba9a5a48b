// The terminal: the graphics screen on the alternate screen, as sixel graphics
// where the terminal says it has them, else as Unicode half blocks in the 16
// colours (or the 256-colour table); keys and SGR mouse reports from standard
// input in raw mode. Every way out puts the terminal back.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "screen/graphics.h"
#include "platform/keyboard.h"
#include "platform/terminal_mode.h"
#include "screen/presenter.h"
#include "screen/text_terminal.h"

namespace navora {

namespace {

// ---- terminal modes (restored from the break handler too) ------------------------

volatile std::sig_atomic_t alternate_screen = 0;
volatile std::sig_atomic_t mouse_reports = 0;

void write_now(const char* text) { write_raw(STDOUT_FILENO, text); }

// Async-signal-safe: write(2) and tcsetattr(3) only.
void restore_terminal_modes() {
    if (mouse_reports) {
        write_now("\x1b[?1016l\x1b[?1003l\x1b[?1006l\x1b[?1000l");
        mouse_reports = 0;
    }
    if (alternate_screen) {
        write_now("\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l");
        alternate_screen = 0;
    }
    restore_terminal_mode();
}

void restore_at_exit() { restore_terminal_modes(); }

// Keys and mouse reports as they come: no echo, no line editing, no waiting
// for a byte; Ctrl-C stays SIGINT, which is Ctrl-Break.
constexpr RawMode SCREEN_INPUT{.signals = true, .translate_input = false, .block = false};

void enter_screen_raw_mode() {
    if (raw_mode_in_force() || !enter_raw_mode(SCREEN_INPUT)) return;
    register_screen_restorer(restore_terminal_modes);
    static bool at_exit_registered = false;
    if (!at_exit_registered) {
        std::atexit(restore_at_exit);
        at_exit_registered = true;
    }
}

// ---- reading and decoding input --------------------------------------------------

std::string pending;  // bytes read but not decoded yet
bool stdin_ended = false;
bool sixel_answered = false;  // the terminal said whether it has sixel graphics
bool sixel_capable = false;
// The terminal reports the mouse in its own pixels (SGR-Pixels), as it answered
// when asked after turning them on; otherwise in character cells.
bool sgr_pixels = false;
void terminal_pixel_to_screen(int px, int py, int& x, int& y);

bool wait_readable(int timeout_ms) {
    struct pollfd fd {STDIN_FILENO, POLLIN, 0};
    int ready = ::poll(&fd, 1, timeout_ms);
    return ready > 0 && (fd.revents & (POLLIN | POLLHUP));
}

// Reads what is there; false at the end of the input.
bool read_available() {
    char buffer[256];
    for (;;) {
        ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got > 0) {
            pending.append(buffer, static_cast<std::size_t>(got));
            if (got < static_cast<ssize_t>(sizeof buffer)) return true;
            continue;
        }
        if (got == 0) {
            // A terminal in raw mode with VMIN 0 gives 0 for "nothing yet".
            if (::isatty(STDIN_FILENO) == 1) return true;
            return false;
        }
        return errno == EAGAIN || errno == EINTR;
    }
}

int csi_tilde_key(int number) {
    switch (number) {
        case 1:
        case 7: return KEY_HOME;
        case 2: return KEY_INS;
        case 3: return KEY_DEL;
        case 4:
        case 8: return KEY_END;
        case 5: return KEY_PGUP;
        case 6: return KEY_PGDN;
        case 11: return KEY_F1;
        case 12: return KEY_F1 - 1;
        case 13: return KEY_F1 - 2;
        case 14: return KEY_F1 - 3;
        case 15: return KEY_F1 - 4;
        case 17: return KEY_F1 - 5;
        case 18: return KEY_F1 - 6;
        case 19: return KEY_F1 - 7;
        case 20: return KEY_F1 - 8;
        case 21: return KEY_F1 - 9;
        default: return 0;
    }
}

int letter_key(char letter) {
    switch (letter) {
        case 'A': return KEY_UP;
        case 'B': return KEY_DOWN;
        case 'C': return KEY_RIGHT;
        case 'D': return KEY_LEFT;
        case 'H': return KEY_HOME;
        case 'F': return KEY_END;
        case 'P': return KEY_F1;
        case 'Q': return KEY_F1 - 1;
        case 'R': return KEY_F1 - 2;
        case 'S': return KEY_F1 - 3;
        default: return 0;
    }
}

void default_pixel_of_cell(int column, int row, int& x, int& y) {
    x = (column - 1) * 8;
    y = (row - 1) * 16;
}

// Decodes one complete sequence at the front of `pending`; false when the
// front is an incomplete sequence that needs more bytes.
bool decode_one(const InputSink& sink, bool final) {
    auto c = static_cast<unsigned char>(pending[0]);
    if (c != 0x1B) {
        pending.erase(0, 1);
        int code = c;
        if (c == 0x7F) code = KEY_BACKSPACE;
        else if (c == '\n') code = KEY_RETURN;
        else if (c == 3) {  // Ctrl-C arriving as a byte: Ctrl-Break
            if (sink.break_key) sink.break_key();
            return true;
        } else if (c >= 0x80) {
            return true;  // characters outside ASCII are not keys of the PC keyboard here
        }
        if (sink.key) sink.key(code);
        return true;
    }
    if (pending.size() == 1) {
        if (!final) return false;
        pending.erase(0, 1);
        if (sink.key) sink.key(KEY_ESC);
        return true;
    }
    char second = pending[1];
    if (second == 'O') {
        if (pending.size() < 3) {
            if (!final) return false;
            pending.erase(0, 2);
            return true;
        }
        int key = letter_key(pending[2]);
        pending.erase(0, 3);
        if (key && sink.key) sink.key(key);
        return true;
    }
    if (second != '[') {
        pending.erase(0, 1);  // Alt and a key: the key alone
        return true;
    }
    // CSI: parameters, then a final byte.
    std::size_t end = 2;
    while (end < pending.size() && !(pending[end] >= 0x40 && pending[end] <= 0x7E && !(end == 2 && pending[end] == '['))) {
        ++end;
    }
    if (end == 2 && pending.size() > 3 && pending[2] == '[') {  // the Linux console's F1 to F5: ESC [ [ A
        char f = pending[3];
        pending.erase(0, 4);
        if (f >= 'A' && f <= 'E' && sink.key) sink.key(KEY_F1 - (f - 'A'));
        return true;
    }
    if (end >= pending.size()) {
        if (!final) return false;
        pending.clear();
        return true;
    }
    std::string params = pending.substr(2, end - 2);
    char kind = pending[end];
    pending.erase(0, end + 1);
    if (!params.empty() && params[0] == '<' && (kind == 'M' || kind == 'm')) {
        int b = 0, column = 0, row = 0;
        if (std::sscanf(params.c_str() + 1, "%d;%d;%d", &b, &column, &row) == 3) {
            int x = 0, y = 0;
            if (sgr_pixels) terminal_pixel_to_screen(column, row, x, y);
            else (pixel_of_cell ? pixel_of_cell : default_pixel_of_cell)(column, row, x, y);
            int button = (b & 3) == 2 ? RIGHT_BUTTON : LEFT_BUTTON;
            bool motion = b & 32;
            bool wheel = b & 64;
            if (wheel) return true;
            if (!motion && (b & 3) == 1) return true;  // the middle button: the mouse driver has two
            if (motion || (b & 3) == 3) {
                if (sink.mouse_move) sink.mouse_move(x, y);
            } else if (kind == 'm') {
                if (sink.mouse_release) sink.mouse_release(button, x, y);
            } else if (sink.mouse_press) {
                sink.mouse_press(button, x, y);
            }
        }
        return true;
    }
    if (kind == 'y' && params.rfind("?1016;", 0) == 0) {  // whether pixel reports are on
        int state = std::atoi(params.c_str() + 6);
        sgr_pixels = state == 1 || state == 3;
        return true;
    }
    if (!params.empty() && params[0] == '?' && kind == 'c') {  // the device attributes answer
        sixel_answered = true;
        std::string list = ";" + params.substr(1) + ";";
        sixel_capable = list.find(";4;") != std::string::npos;
        return true;
    }
    int key = 0;
    if (kind == '~') key = csi_tilde_key(std::atoi(params.c_str()));
    else key = letter_key(kind);
    if (key && sink.key) sink.key(key);
    return true;
}

void decode_pending(const InputSink& sink) {
    while (!pending.empty()) {
        if (decode_one(sink, false)) continue;
        // An incomplete sequence: the rest of it follows at once, or it was a lone Esc.
        if (wait_readable(30) && read_available()) continue;
        decode_one(sink, true);
    }
}

const InputSink IGNORE_KEYS{};

// Asks the terminal whether it has sixel graphics (its device attributes).
void ask_for_sixel() {
    if (sixel_answered || ::isatty(STDIN_FILENO) != 1 || ::isatty(STDOUT_FILENO) != 1) return;
    sixel_answered = true;
    write_now("\x1b[c");
    std::string kept;
    for (int tries = 0; tries < 10; ++tries) {
        if (!wait_readable(30)) continue;
        read_available();
        std::size_t at = pending.find("\x1b[?");
        if (at == std::string::npos) continue;
        std::size_t end = pending.find('c', at);
        if (end == std::string::npos) continue;
        kept = pending.substr(0, at) + pending.substr(end + 1);
        std::string answer = pending.substr(at, end + 1 - at);
        pending = answer;
        decode_one(IGNORE_KEYS, true);
        pending = kept;
        return;
    }
}

// ---- drawing the screen -----------------------------------------------------------

const int ANSI_OF_PC[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string sgr_colour(int palette_number, bool foreground) {
    const GraphicsScreen& s = graphics_screen;
    if (palette_number == 0) return foreground ? "30" : "40";
    if (s.max_colour == 1) return foreground ? "97" : "107";
    if (palette_number < 16) {
        int n = ANSI_OF_PC[palette_number & 7];
        bool bright = palette_number >= 8;
        return std::to_string((foreground ? (bright ? 90 : 30) : (bright ? 100 : 40)) + n);
    }
    std::uint32_t rgb = s.palette[static_cast<std::size_t>(palette_number)];
    return std::string(foreground ? "38;2;" : "48;2;") + std::to_string(rgb >> 16 & 0xFF) + ";" +
           std::to_string(rgb >> 8 & 0xFF) + ";" + std::to_string(rgb & 0xFF);
}

struct Layout {
    int columns = 80, rows = 24;
    int pixel_width = 0, pixel_height = 0;  // of the terminal, when it tells
    double step = 8;                         // screen pixels per half block
    int left = 0;                            // first column used
    bool sixel = false;
};
Layout layout;

void cell_to_pixel(int column, int row, int& x, int& y) {
    const GraphicsScreen& s = graphics_screen;
    if (layout.sixel) {
        double cw = layout.pixel_width > 0 ? static_cast<double>(layout.pixel_width) / layout.columns : 10.0;
        double ch = layout.pixel_height > 0 ? static_cast<double>(layout.pixel_height) / layout.rows : 20.0;
        x = static_cast<int>((column - 1 + 0.5) * cw);
        y = static_cast<int>((row - 1 + 0.5) * ch);
    } else {
        x = static_cast<int>((column - 1 - layout.left + 0.5) * layout.step);
        y = static_cast<int>((row - 1) * 2 * layout.step + layout.step);
    }
    x = std::clamp(x, 0, std::max(0, s.width - 1));
    y = std::clamp(y, 0, std::max(0, s.height - 1));
}

// The text screen stands at the terminal's top left, a cell per cell; the
// mouse driver counts text cells as 8 x 8 dots of a 640 x 200 screen.
void text_pixel_of_cell(int column, int row, int& x, int& y) {
    x = (column - 1) * 8 + 4;
    y = (row - 1) * 8 + 4;
}

void terminal_pixel_to_screen(int px, int py, int& x, int& y) {
    const GraphicsScreen& s = graphics_screen;
    if (!s.open) {
        double cw = layout.pixel_width > 0 ? static_cast<double>(layout.pixel_width) / layout.columns : 8.0;
        double ch = layout.pixel_height > 0 ? static_cast<double>(layout.pixel_height) / layout.rows : 16.0;
        text_pixel_of_cell(static_cast<int>((px - 1) / cw) + 1, static_cast<int>((py - 1) / ch) + 1, x, y);
        return;
    }
    if (layout.sixel) {  // the image stands at the top left, dot for dot
        x = px - 1;
        y = py - 1;
    } else {
        double cw = layout.pixel_width > 0 ? static_cast<double>(layout.pixel_width) / layout.columns : 8.0;
        double ch = layout.pixel_height > 0 ? static_cast<double>(layout.pixel_height) / layout.rows : 16.0;
        x = static_cast<int>(((px - 1) / cw - layout.left) * layout.step);
        y = static_cast<int>((py - 1) / ch * 2 * layout.step);
    }
    x = std::clamp(x, 0, std::max(0, s.width - 1));
    y = std::clamp(y, 0, std::max(0, s.height - 1));
}

void measure() {
    struct winsize size {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        layout.columns = size.ws_col;
        layout.rows = size.ws_row;
        layout.pixel_width = size.ws_xpixel;
        layout.pixel_height = size.ws_ypixel;
    }
}

// The colour a block of dots shows: the commonest drawn colour in it, so that
// thin lines survive the reduction; black when nothing is drawn there.
int block_colour(int x0, int x1, int y0, int y1) {
    const GraphicsScreen& s = graphics_screen;
    int counts[256];
    int touched[64];
    int touched_count = 0;
    int best = 0, best_count = 0;
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* row = s.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width);
        for (int x = x0; x < x1; ++x) {
            int c = row[x];
            if (c == 0) continue;
            bool seen = false;
            for (int k = 0; k < touched_count; ++k) {
                if (touched[k] == c) {
                    seen = true;
                    break;
                }
            }
            if (!seen) {
                if (touched_count == 64) continue;
                touched[touched_count++] = c;
                counts[c] = 0;
            }
            if (++counts[c] > best_count) {
                best_count = counts[c];
                best = c;
            }
        }
    }
    return best;
}

std::string blocks_frame() {
    const GraphicsScreen& s = graphics_screen;
    int rows = std::max(1, layout.rows);
    layout.step = std::max(static_cast<double>(s.width) / layout.columns, static_cast<double>(s.height) / (2.0 * rows));
    int out_width = std::min(layout.columns, static_cast<int>(s.width / layout.step));
    int out_height = std::min(2 * rows, static_cast<int>(s.height / layout.step));
    layout.left = (layout.columns - out_width) / 2;
    std::string frame = "\x1b[H\x1b[0m";
    std::string last_fg, last_bg;
    // The screen dots [first, last) that output cell `index` stands for.
    auto span = [&](int index, int limit) {
        int a = static_cast<int>(index * layout.step);
        int b = std::max(a + 1, static_cast<int>((index + 1) * layout.step));
        return std::pair<int, int>{std::min(a, limit - 1), std::min(b, limit)};
    };
    for (int r = 0; r * 2 < out_height; ++r) {
        frame += "\x1b[" + std::to_string(r + 1) + ";" + std::to_string(layout.left + 1) + "H";
        auto [top0, top1] = span(2 * r, s.height);
        auto [bottom0, bottom1] = span(2 * r + 1, s.height);
        for (int c = 0; c < out_width; ++c) {
            auto [x0, x1] = span(c, s.width);
            int upper = block_colour(x0, x1, top0, top1);
            int lower = 2 * r + 1 < out_height ? block_colour(x0, x1, bottom0, bottom1) : 0;
            std::string fg = sgr_colour(upper, true), bg = sgr_colour(lower, false);
            if (fg != last_fg || bg != last_bg) {
                frame += "\x1b[" + fg + ";" + bg + "m";
                last_fg = fg;
                last_bg = bg;
            }
            frame += upper == lower && upper == 0 ? " " : "\xE2\x96\x80";  // upper half block
        }
    }
    frame += "\x1b[0m";
    return frame;
}

std::string sixel_frame() {
    const GraphicsScreen& s = graphics_screen;
    std::string frame = "\x1b[H\x1bP0;0;0q\"1;1;" + std::to_string(s.width) + ";" + std::to_string(s.height);
    bool used[256] = {};
    for (std::uint8_t p : s.pixels) used[p] = true;
    used[0] = true;
    for (int c = 0; c < 256; ++c) {
        if (!used[c]) continue;
        std::uint32_t rgb = shown_colour(c);
        frame += "#" + std::to_string(c) + ";2;" + std::to_string((rgb >> 16 & 0xFF) * 100 / 255) + ";" +
                 std::to_string((rgb >> 8 & 0xFF) * 100 / 255) + ";" + std::to_string((rgb & 0xFF) * 100 / 255);
    }
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(s.width));
    for (int band = 0; band < s.height; band += 6) {
        bool band_used[256] = {};
        for (int y = band; y < std::min(band + 6, s.height); ++y) {
            for (int x = 0; x < s.width; ++x) band_used[s.pixels[static_cast<std::size_t>(y * s.width + x)]] = true;
        }
        bool first = true;
        for (int c = 0; c < 256; ++c) {
            if (!band_used[c]) continue;
            for (int x = 0; x < s.width; ++x) {
                std::uint8_t b = 0;
                for (int k = 0; k < 6 && band + k < s.height; ++k) {
                    if (s.pixels[static_cast<std::size_t>((band + k) * s.width + x)] == c) b = static_cast<std::uint8_t>(b | 1 << k);
                }
                bits[static_cast<std::size_t>(x)] = b;
            }
            if (!first) frame += "$";
            first = false;
            frame += "#" + std::to_string(c);
            for (int x = 0; x < s.width;) {
                int run = 1;
                while (x + run < s.width && bits[static_cast<std::size_t>(x + run)] == bits[static_cast<std::size_t>(x)]) ++run;
                char ch = static_cast<char>(63 + bits[static_cast<std::size_t>(x)]);
                if (run > 3) frame += "!" + std::to_string(run) + ch;
                else frame.append(static_cast<std::size_t>(run), ch);
                x += run;
            }
        }
        frame += "-";
    }
    frame += "\x1b\\";
    return frame;
}

struct TerminalPresenter final : Presenter {
    std::string last_frame;
    int last_columns = 0, last_rows = 0;
    // The text screen: what the terminal shows of it, whether it is up, and
    // whether the mouse reports are wanted again when it comes back.
    TerminalText text;
    bool text_active = false;
    bool mouse_wanted = false;

    void present_text(const TextScreen& screen, const TextCursor& cursor) override {
        if (graphics_screen.open || ::isatty(STDOUT_FILENO) != 1) return;
        std::fflush(stdout);
        enter_screen_raw_mode();
        register_screen_restorer(restore_terminal_modes);
        if (!alternate_screen) {
            alternate_screen = 1;
            write_now("\x1b[?1049h\x1b[?7l");
            text.valid = false;
        }
        if (mouse_wanted && !mouse_reports) enable_mouse(true);
        text_active = true;
        pixel_of_cell = text_pixel_of_cell;
        measure();
        if (layout.columns != last_columns || layout.rows != last_rows) {
            text.valid = false;
            last_columns = layout.columns;
            last_rows = layout.rows;
        }
        std::string update = terminal_text_update(text, screen, cursor);
        if (!update.empty()) write_now(update.c_str());
    }

    void end_text() override {
        text_active = false;
        text.valid = false;
        restore_terminal_modes();
    }

    void beep() override {
        if (::isatty(STDOUT_FILENO) == 1) write_now("\a");
    }

    bool open_graphics() override {
        std::fflush(stdout);
        enter_screen_raw_mode();
        register_screen_restorer(restore_terminal_modes);
        alternate_screen = 1;
        write_now("\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J");
        ask_for_sixel();
        layout.sixel = sixel_capable;
        pixel_of_cell = cell_to_pixel;
        last_frame.clear();
        return true;
    }

    void close_graphics() override {
        last_frame.clear();
        if (text_active) {  // the text screen comes back in place, at its next showing
            write_now("\x1b[0m\x1b[2J\x1b[?7l");
            text.valid = false;
            pixel_of_cell = text_pixel_of_cell;
            return;
        }
        restore_terminal_modes();
    }

    void present() override {
        if (!graphics_screen.open) return;
        measure();
        if (layout.columns != last_columns || layout.rows != last_rows) {
            write_now("\x1b[0m\x1b[2J");
            last_frame.clear();
            last_columns = layout.columns;
            last_rows = layout.rows;
        }
        std::string frame = layout.sixel ? sixel_frame() : blocks_frame();
        if (frame == last_frame) return;
        write_now(frame.c_str());
        last_frame.swap(frame);
    }

    void poll_input(const InputSink& sink, int timeout_ms) override { poll_terminal_input(sink, timeout_ms); }

    void enable_mouse(bool on) override {
        mouse_wanted = on;
        if (on && !mouse_reports && ::isatty(STDOUT_FILENO) == 1) {
            mouse_reports = 1;
            sgr_pixels = false;
            write_now("\x1b[?1000h\x1b[?1003h\x1b[?1006h");
            // Pixel reports where the terminal has them; it answers the
            // question below (the Linux console would print the question).
            const char* term = std::getenv("TERM");
            if (!term || std::strcmp(term, "linux") != 0) write_now("\x1b[?1016h\x1b[?1016$p");
        } else if (!on && mouse_reports) {
            write_now("\x1b[?1016l\x1b[?1003l\x1b[?1006l\x1b[?1000l");
            mouse_reports = 0;
        }
    }

    bool has_mouse() const override { return ::isatty(STDIN_FILENO) == 1; }
    bool input_closed() const override { return stdin_ended; }
};

}  // namespace

void (*pixel_of_cell)(int column, int row, int& x, int& y) = nullptr;

void poll_terminal_input(const InputSink& sink, int timeout_ms) {
    if (stdin_ended) {
        if (timeout_ms > 0) ::poll(nullptr, 0, timeout_ms);
        return;
    }
    enter_screen_raw_mode();
    if (!pending.empty()) decode_pending(sink);
    if (!wait_readable(timeout_ms)) return;
    if (!read_available()) stdin_ended = true;
    decode_pending(sink);
}

bool terminal_input_ended() { return stdin_ended; }

std::unique_ptr<Presenter> make_terminal_presenter() { return std::make_unique<TerminalPresenter>(); }

}  // namespace navora
