#include "platform/console.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/terminal_mode.h"

namespace navora {

void console_write(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void console_write_error(std::string_view text) {
    std::fflush(stdout);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void console_bell() { console_write("\a"); }

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

std::size_t write_all(int fd, const void* bytes, std::size_t count) {
    const char* data = static_cast<const char*>(bytes);
    std::size_t done = 0;
    while (done < count) {
        ssize_t put = ::write(fd, data + done, count - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        done += static_cast<std::size_t>(put);
    }
    return done;
}

// ---- the console keyboard ------------------------------------------------------

int console_read_key() {
    std::fflush(stdout);
    bool terminal = ::isatty(STDIN_FILENO) == 1;
    // One byte at a time, Ctrl-C as a byte; a raw mode of the screen comes back afterwards.
    std::optional<RawMode> before = raw_mode_in_force();
    if (terminal) enter_raw_mode(RawMode{.signals = false, .translate_input = true, .block = true});
    unsigned char byte = 0;
    ssize_t got;
    do {
        got = ::read(STDIN_FILENO, &byte, 1);
    } while (got < 0 && errno == EINTR);
    if (before) enter_raw_mode(*before);
    else restore_terminal_mode();
    if (got <= 0) return -1;
    if (terminal && byte == 3) {  // Ctrl-C with signals off: Ctrl-Break
        std::raise(SIGINT);
    }
    return byte;
}

// ---- counters ------------------------------------------------------------------

void counter_start(ConsoleCounter& counter, std::string_view label) {
    counter.live = stdout_is_terminal();
    counter.column = static_cast<int>(label.size()) + 1;
    counter.started = true;
    console_write(std::string("\n").append(label));
}

void counter_show(ConsoleCounter& counter, long value) {
    counter.value = value;
    if (!counter.live) return;
    // Back to the start of the line, then forward to the number's column.
    std::string text = "\r\x1b[" + std::to_string(counter.column) + "C" + std::to_string(value);
    console_write(text);
}

void counter_finish(ConsoleCounter& counter) {
    if (counter.started && !counter.live) console_write(" " + std::to_string(counter.value));
    counter.started = false;
}

// ---- Ctrl-Break ----------------------------------------------------------------

namespace {
void (*break_handler)() = nullptr;
volatile std::sig_atomic_t break_signal_running = 0;
constexpr int RESTORER_SLOTS = 8;
void (*screen_restorers[RESTORER_SLOTS])() = {};
volatile std::sig_atomic_t restorer_count = 0;

extern "C" void on_sigint(int) {
    break_signal_running = 1;
    if (break_handler) break_handler();
    ::_exit(0);
}

// SIGTERM and SIGHUP clean up as a break does (screens back, temporary files
// and half-written outputs removed), write nothing, and then end the program
// by the same signal, so that whoever sent it sees how it ended.
extern "C" void on_termination(int signal_number) {
    break_signal_running = 1;
    restore_screens_now();
    remove_break_files_now();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal_number);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal_number);
    ::_exit(128 + signal_number);  // not reached
}
}  // namespace

void install_break_handler(void (*handler)()) {
    break_handler = handler;
    struct sigaction action {};
    action.sa_handler = on_sigint;
    sigemptyset(&action.sa_mask);
    // One cleanup at a time: a second signal waits until the first has ended the program.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    action.sa_flags = 0;  // no SA_RESTART: a waiting read returns at once
    ::sigaction(SIGINT, &action, nullptr);
    action.sa_handler = on_termination;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

bool in_break_signal() { return break_signal_running != 0; }

void break_now() {
    if (break_handler) break_handler();
    ::_exit(0);
}

void end_program(int status) { throw ProgramExit{status}; }

namespace {
std::vector<void (*)()> end_handlers;
}  // namespace

void at_program_end(void (*handler)()) {
    if (std::find(end_handlers.begin(), end_handlers.end(), handler) == end_handlers.end()) {
        end_handlers.push_back(handler);
    }
}

void run_program_end_handlers() {
    while (!end_handlers.empty()) {
        auto handler = end_handlers.back();
        end_handlers.pop_back();
        handler();
    }
}

void register_screen_restorer(void (*restore)()) {
    for (int i = 0; i < restorer_count; ++i) {
        if (screen_restorers[i] == restore) return;
    }
    if (restorer_count < RESTORER_SLOTS) {
        screen_restorers[restorer_count] = restore;
        restorer_count = restorer_count + 1;
    }
}

void restore_screens_now() {
    for (int i = restorer_count - 1; i >= 0; --i) screen_restorers[i]();
    restore_terminal_mode();
}

}  // namespace navora
