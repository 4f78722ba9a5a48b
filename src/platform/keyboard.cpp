/*
 * Emulates the BIOS keyboard, the mouse driver and timed waits on top of a KeyboardHost that the
 * screens install, or of a key script read once from NAVORA_KEYS. Outside input arrives through
 * the SINK callbacks into a shared type-ahead deque, mouse state and an event counter. Script
 * tokens reach the same state through apply(), and while a script is active, outside keys, moves
 * and releases are ignored. Reads and waits poll the host, and each wait step types one script
 * token, so a script advances only when the program waits. A ticker thread raises poll_due so that
 * bios_peek_key asks the host at most every few milliseconds.
 */
#include "platform/keyboard.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/threads.h"
#include "platform/text_case.h"

namespace navora {

namespace {

// ---- the machine's input state -----------------------------------------------------

constexpr std::size_t TYPE_AHEAD_LIMIT = 64;
// Keys waiting to be read, oldest first; push_key drops new keys once TYPE_AHEAD_LIMIT are held.
std::deque<int> type_ahead;

// The mouse in screen pixels; to_driver turns positions into the driver's coordinates only when
// they are handed out.
struct MouseState {
    int x = 0, y = 0;
    int shown = -1;  // the driver's cursor counter: visible at 0
    // Index 0 is the left button and 1 the right; any button other than RIGHT_BUTTON counts as
    // left.
    MouseReleases releases[2];
    bool text_mode = false;  // reset while the BIOS said text mode: coarse cells
};
MouseState mouse;
// wait_for_input waits for this to change, so a key dropped by a full buffer still ends a wait.
std::uint64_t input_events = 0;  // grows with every key, move and release
// Stays 3 until set_bios_video_mode_byte changes it; mouse_reset reads it to choose text-mode
// cells.
std::uint8_t video_mode_byte = 3;

// ---- the key script ------------------------------------------------------------------

enum class TokenKind : std::uint8_t { Key, Move, Release, Break };
// One word of a key script: a key, a mouse move or a release at x,y, or a Ctrl-Break.
struct Token {
    TokenKind kind = TokenKind::Key;
    int code = 0;  // key code, or the button of a release
    int x = 0, y = 0;
    bool ready = false;  // written with "!": already waiting
};

// `next` indexes the first token not typed yet; `active` is set even for an empty script, whose
// first wait is then a Ctrl-Break.
struct Script {
    bool active = false;
    bool has_mouse = false;
    std::vector<Token> tokens;
    std::size_t next = 0;
};
Script script;
// Set before NAVORA_KEYS is read, so the variable is looked at only once; parse_key_script also
// sets it, so a script given by a test is not replaced.
bool script_loaded = false;

struct KeyName {
    const char* name;
    int code;
};
const KeyName KEY_NAMES[] = {
    {"esc", KEY_ESC},       {"escape", KEY_ESC},  {"enter", KEY_RETURN}, {"return", KEY_RETURN},
    {"tab", KEY_TAB},       {"backspace", KEY_BACKSPACE}, {"space", KEY_SPACE}, {"up", KEY_UP},
    {"down", KEY_DOWN},     {"left", KEY_LEFT},   {"right", KEY_RIGHT},  {"home", KEY_HOME},
    {"end", KEY_END},       {"pgup", KEY_PGUP},   {"pgdn", KEY_PGDN},    {"ins", KEY_INS},
    {"del", KEY_DEL},
};

// Reads "x,y" as two decimal numbers: "10,20" gives 10 and 20, while ",5", "5,", "a,5" and "5,5x"
// fail. Each number is clamped to -32768..32767.
bool parse_point(const std::string& text, int& x, int& y) {
    std::size_t comma = text.find(',');
    if (comma == std::string::npos || comma == 0 || comma + 1 >= text.size()) return false;
    char* end = nullptr;
    long a = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + comma) return false;
    long b = std::strtol(text.c_str() + comma + 1, &end, 10);
    if (*end != '\0') return false;
    x = static_cast<int>(std::clamp(a, -32768L, 32767L));
    y = static_cast<int>(std::clamp(b, -32768L, 32767L));
    return true;
}

// A leading "!" marks a ready token unless it is the whole word, so "!" alone is the key "!" and
// "!a" is a ready "a". A one-byte word is that byte's code; otherwise the name is matched
// case-blind against break, the mouse forms and key_code_of_name, and an unknown name fails.
bool parse_token(const std::string& word, Token& token) {
    std::string text = word;
    token = Token{};
    if (text.size() > 1 && text[0] == '!') {
        token.ready = true;
        text.erase(0, 1);
    }
    if (text.size() == 1) {
        token.code = static_cast<unsigned char>(text[0]);
        return true;
    }
    std::string name = lower_ascii(text);
    if (name == "break") {
        token.kind = TokenKind::Break;
        return true;
    }
    for (const char* prefix : {"mousel@", "mouser@", "mouse@"}) {
        std::string p = prefix;
        if (name.rfind(p, 0) == 0) {
            // A bad point after a known prefix fails the word instead of being tried as a key
            // name.
            if (!parse_point(name.substr(p.size()), token.x, token.y)) return false;
            token.kind = p == "mouse@" ? TokenKind::Move : TokenKind::Release;
            token.code = p == "mouser@" ? RIGHT_BUTTON : LEFT_BUTTON;
            return true;
        }
    }
    token.code = key_code_of_name(text);
    return token.code != 0;
}

void load_script() {
    if (script_loaded) return;
    script_loaded = true;
    // Without the variable the script stays inactive; a malformed script is reported and ends the
    // program with status 1.
    const char* text = std::getenv("NAVORA_KEYS");
    if (!text) return;
    std::string error;
    if (!parse_key_script(text, error)) {
        console_write_error("\nNAVORA_KEYS: " + error + "\n");
        end_program(1);
    }
}

// ---- input arriving from outside -----------------------------------------------------

void push_key(int code) {
    if (type_ahead.size() < TYPE_AHEAD_LIMIT) type_ahead.push_back(code);
    ++input_events;
}

void move_mouse(int x, int y) {
    // A move to the same point is no event, so it does not end wait_for_input.
    if (x == mouse.x && y == mouse.y) return;
    mouse.x = x;
    mouse.y = y;
    ++input_events;
}

void release_button(int button, int x, int y) {
    // A release also moves the mouse to its point, and it keeps the count and point of the latest
    // release for mouse_release_count.
    mouse.x = x;
    mouse.y = y;
    MouseReleases& r = mouse.releases[button == RIGHT_BUTTON ? 1 : 0];
    ++r.count;
    r.x = x;
    r.y = y;
    ++input_events;
}

// While a script is active, the outside world's keys and mouse are ignored so that a run follows
// the script alone; a break still passes.
void outside_key(int code) {
    if (!script.active) push_key(code);
}
void outside_move(int x, int y) {
    if (!script.active) move_mouse(x, y);
}
void outside_release(int button, int x, int y) {
    if (!script.active) release_button(button, x, y);
}
// A press only moves the mouse to its point; only releases are counted.
void outside_press(int, int x, int y) {
    if (!script.active) move_mouse(x, y);
}
void outside_break() { break_now(); }

// In the field order of InputSink: key, move, release, press, break.
const InputSink SINK{outside_key, outside_move, outside_release, outside_press, outside_break};

void apply(const Token& token) {
    switch (token.kind) {
        case TokenKind::Key: push_key(token.code); break;
        case TokenKind::Move: move_mouse(token.x, token.y); break;
        case TokenKind::Release: release_button(token.code, token.x, token.y); break;
        case TokenKind::Break: break_now(); break;
    }
}

// Tokens written with "!" are already waiting: they arrive without a wait.
void apply_ready_tokens() {
    while (script.next < script.tokens.size() && script.tokens[script.next].ready) apply(script.tokens[script.next++]);
}

// The program waits: the next token is typed; with none left, Ctrl-Break.
void type_next_token() {
    if (script.next >= script.tokens.size()) break_now();
    apply(script.tokens[script.next++]);
}

constexpr long POLL_INTERVAL_MS = 4;      // how often a drawing asks the outside world
// Raised every POLL_INTERVAL_MS by a ticker thread, so that the check before
// every drawing record is a single load; the thread blocks every signal, so
// Ctrl-C still reaches the program's own thread.
std::atomic<bool> poll_due{true};

// The ticker loops for the program's life and is detached, never joined.
void start_ticker() {
    std::thread ticker = start_helper_thread([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(POLL_INTERVAL_MS));
            poll_due.store(true, std::memory_order_relaxed);
        }
    });
    // Without a thread every check asks the outside world.
    if (ticker.joinable()) ticker.detach();
}

// No outside world until the screens install theirs.
struct NoScreens final : KeyboardHost {
    // With input_gone true, any wait without a script is a Ctrl-Break; the screen is taken as 640
    // x 200.
    void refresh(bool) override {}
    void poll_input(const InputSink&, int) override {}
    void before_wait() override {}
    bool input_gone() const override { return true; }
    bool has_mouse() const override { return false; }
    void show_mouse(bool) override {}
    void warp_mouse(int, int) override {}
    void enable_mouse(bool) override {}
    int screen_width() const override { return 640; }
    int screen_height() const override { return 200; }
};
NoScreens no_screens;
// Never null: set_keyboard_host falls back to no_screens.
KeyboardHost* host = &no_screens;

// The coarse time of the latest poll_outside; mouse_position polls again only after
// POLL_INTERVAL_MS.
long last_poll = 0;

void refresh_screen(bool now) { host->refresh(now); }

void poll_outside(int timeout_ms) {
    last_poll = coarse_milliseconds();
    host->poll_input(SINK, timeout_ms);
}

void before_wait() { host->before_wait(); }

// No key can ever come: headless without a script, or a keyboard whose input
// has ended. Waiting for one is Ctrl-Break, so nothing hangs.
bool keyboard_gone() {
    if (script.active) return false;
    return host->input_gone();
}

bool input_ready() {
    // Moves are not counted: only waiting keys and unqueried releases make wait_for_input return
    // at once.
    return !type_ahead.empty() || mouse.releases[0].count > 0 || mouse.releases[1].count > 0;
}

}  // namespace

// ---- the key script ------------------------------------------------------------------

int key_code_of_name(const std::string& name) {
    // One byte is its own code; otherwise the name is a table name or F1..F10, matched case-blind.
    // "f3" gives KEY_F1 - 2, that is -61, while "F11" and "F0" give 0.
    if (name.size() == 1) return static_cast<unsigned char>(name[0]);
    std::string l = lower_ascii(name);
    for (const KeyName& k : KEY_NAMES) {
        if (l == k.name) return k.code;
    }
    if (l.size() >= 2 && l[0] == 'f') {
        char* end = nullptr;
        long n = std::strtol(l.c_str() + 1, &end, 10);
        if (*end == '\0' && n >= 1 && n <= 10) return KEY_F1 - static_cast<int>(n - 1);
    }
    return 0;
}

// Splits on whitespace. The first unknown word fails the whole script and leaves the current one
// as it was. Success replaces the script, marks it loaded so NAVORA_KEYS is not read afterwards,
// and empties the type-ahead.
bool parse_key_script(const std::string& text, std::string& error) {
    Script parsed;
    parsed.active = true;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        std::size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (start == i) break;
        std::string word = text.substr(start, i - start);
        Token token;
        if (!parse_token(word, token)) {
            error = "unknown key \"" + word + "\"";
            return false;
        }
        if (token.kind == TokenKind::Move || token.kind == TokenKind::Release) parsed.has_mouse = true;
        parsed.tokens.push_back(token);
    }
    script = parsed;
    script_loaded = true;
    type_ahead.clear();
    return true;
}

int key_script_tokens_left() { return static_cast<int>(script.tokens.size() - script.next); }

// ---- the keyboard ------------------------------------------------------------------

void set_keyboard_host(KeyboardHost* screens) { host = screens ? screens : &no_screens; }

// A key already waiting is returned without a poll; the first call that finds none loads the
// script and starts the ticker.
int bios_peek_key() {
    if (!type_ahead.empty()) return type_ahead.front();
    static bool started = false;
    if (!started) {
        load_script();
        start_ticker();
        started = true;
    }
    if (script.active && script.next < script.tokens.size() && script.tokens[script.next].ready) {
        apply_ready_tokens();
        if (!type_ahead.empty()) return type_ahead.front();
    }
    if (!poll_due.load(std::memory_order_relaxed)) return 0;
    // Cleared before the poll, so a raise by the ticker during the poll is not lost.
    poll_due.store(false, std::memory_order_relaxed);
    poll_outside(0);
    refresh_screen(false);
    return type_ahead.empty() ? 0 : type_ahead.front();
}

namespace {
// One step of a wait for input: the next script token, or up to 50 ms of the
// window's or terminal's events. A keyboard that has gone is Ctrl-Break.
void wait_one_step() {
    if (keyboard_gone()) break_now();
    // With a script, each step types one token after a poll that takes no time and whose outside
    // input is ignored.
    if (script.active) {
        poll_outside(0);
        type_next_token();
    } else {
        poll_outside(50);
    }
}
}  // namespace

int bios_read_key() {
    load_script();
    if (script.active) apply_ready_tokens();
    // A poll first catches input that has already come, so before_wait, which shows and writes the
    // screen, runs only when a wait is needed.
    if (type_ahead.empty()) {
        poll_outside(0);
        before_wait();
        while (type_ahead.empty()) wait_one_step();
    }
    int key = type_ahead.front();
    type_ahead.pop_front();
    return key;
}

void wait_for_input() {
    load_script();
    if (script.active) apply_ready_tokens();
    poll_outside(0);
    if (input_ready()) return;
    before_wait();
    // Any key, move or release after this point ends the wait.
    std::uint64_t seen = input_events;
    while (input_events == seen) wait_one_step();
}

void wait_milliseconds(long milliseconds) {
    load_script();
    before_wait();
    Clock& clock = program_clock();
    // A negative length counts as 0, so the loop ends at once after before_wait.
    long end = clock.now_milliseconds() + std::max(0L, milliseconds);
    for (;;) {
        long left = end - clock.now_milliseconds();
        if (left <= 0) break;
        // The window and the terminal are heard every 50 ms meanwhile.
        poll_outside(0);
        refresh_screen(false);
        clock.sleep(std::min(left, 50L));
    }
}

std::uint32_t bios_tick_count() {
    constexpr long long TICKS_PER_DAY = 0x1800B0;
    // 1193180 / 65536 ticks a second, about 18.2: 1000 ms gives 18 ticks after the cut.
    long long ticks = static_cast<long long>(static_cast<double>(program_clock().now_milliseconds()) * 1193180.0 / 65536.0 / 1000.0);
    return static_cast<std::uint32_t>(ticks % TICKS_PER_DAY);
}

std::uint8_t bios_video_mode_byte() { return video_mode_byte; }
void set_bios_video_mode_byte(std::uint8_t mode) { video_mode_byte = mode; }

// ---- the mouse driver -------------------------------------------------------------

namespace {
bool mouse_available() {
    load_script();
    // With a script, the script alone decides whether there is a mouse.
    if (script.active) return script.has_mouse;
    return host->has_mouse();
}

int screen_width() { return host->screen_width(); }
int screen_height() { return host->screen_height(); }

// A driver reset in a text mode keeps to character cells of 8 x 8 on a
// 640 x 200 virtual screen, as the DOS driver did.
void to_driver(int& x, int& y) {
    // Graphics modes pass screen pixels, except that x doubles on a 320-wide screen (160 becomes
    // 320). Text modes scale to 640 x 200 and round down to a cell: on a 640 x 200 screen, 100,37
    // becomes 96,32.
    if (!mouse.text_mode) {
        if (screen_width() == 320) x *= 2;  // 320-dot modes are tracked on 640 virtual dots
        return;
    }
    x = x * 640 / std::max(1, screen_width()) / 8 * 8;
    y = y * 200 / std::max(1, screen_height()) / 8 * 8;
}
}  // namespace

bool mouse_reset() {
    if (!mouse_available()) return false;
    // The cursor is hidden at the host if it was shown, and the counter starts again at -1,
    // hidden.
    if (mouse.shown >= 0) host->show_mouse(false);
    mouse.shown = -1;
    mouse.releases[0] = {};
    mouse.releases[1] = {};
    std::uint8_t mode = video_mode_byte;
    // The mode is read only here, so a later mode change keeps the old scaling until the next
    // reset.
    mouse.text_mode = mode <= 3 || mode == 7;
    host->enable_mouse(true);
    mouse_set_position(screen_width() / 2, screen_height() / 2);
    return true;
}

void mouse_show() {
    ++mouse.shown;
    // Only the step from -1 to 0 shows the cursor; extra shows push the counter above 0 with no
    // effect.
    if (mouse.shown == 0) host->show_mouse(true);
}

void mouse_hide() {
    // Only the step from 0 to -1 hides the cursor; after extra hides, as many shows are needed
    // again.
    if (mouse.shown == 0) host->show_mouse(false);
    --mouse.shown;
}

void mouse_position(int& x, int& y) {
    // With a script, only ready tokens move the mouse; otherwise the host is asked at most every
    // POLL_INTERVAL_MS.
    if (script.active) apply_ready_tokens();
    else if (coarse_milliseconds() - last_poll >= POLL_INTERVAL_MS) poll_outside(0);
    x = mouse.x;
    y = mouse.y;
    to_driver(x, y);
}

void mouse_set_position(int x, int y) {
    // Takes driver coordinates, so on a 320-wide graphics screen x is halved back to pixels; the
    // host's pointer is moved only when no script is active.
    if (!mouse.text_mode && screen_width() == 320) x /= 2;
    mouse.x = std::clamp(x, 0, screen_width() - 1);
    mouse.y = std::clamp(y, 0, screen_height() - 1);
    if (!script.active) host->warp_mouse(mouse.x, mouse.y);
}

MouseReleases mouse_release_count(int button) {
    if (script.active) apply_ready_tokens();
    else poll_outside(0);
    MouseReleases& r = mouse.releases[button == RIGHT_BUTTON ? 1 : 0];
    MouseReleases result = r;
    // Only the count is cleared; the point of the last release stays and is returned again with a
    // zero count.
    r.count = 0;
    to_driver(result.x, result.y);
    return result;
}

}  // namespace navora
