// The console: standard output and error, the console keyboard (standard input),
// the bell, counters rewritten in place, and the Ctrl-Break (SIGINT) hook.
#pragma once

#include <string>
#include <string_view>

namespace navora {

void console_write(std::string_view text);        // standard output, flushed
void console_write_error(std::string_view text);  // standard error
void console_bell();
bool stdout_is_terminal();

// One key from the console keyboard without echo: the terminal in raw mode, or
// the next character of a non-terminal input. -1 at the end of the input.
// Ctrl-C typed in raw mode is Ctrl-Break.
int console_read_key();

// A count shown after a label and rewritten in place on a terminal; elsewhere
// the final count is written once, when the counter finishes.
struct ConsoleCounter {
    int column = 0;  // where the number starts, counted from 0
    long value = 0;
    bool live = false;
    bool started = false;
};
void counter_start(ConsoleCounter& counter, std::string_view label);
void counter_show(ConsoleCounter& counter, long value);
void counter_finish(ConsoleCounter& counter);

// Ctrl-Break: `handler` runs on SIGINT (and is what a typed Ctrl-C in raw mode
// calls). It must use async-signal-safe calls only. SIGTERM and SIGHUP are
// handled here as well: screens restored and the files of remove_on_break
// removed, then the program ends by that signal.
void install_break_handler(void (*handler)());
bool in_break_signal();  // true while the handler runs from the signal
// A break typed or scripted: the installed handler runs, then the process ends
// with status 0.
[[noreturn]] void break_now();

// Ends the program with a status: the end-of-program handlers run, then the
// process exits. Thrown through the operations so that their files close and
// their temporary files are removed on the way.
struct ProgramExit {
    int status;
};
[[noreturn]] void end_program(int status);

// Handlers run at the normal end of the program, latest first. Registering the
// same handler twice keeps the first registration.
void at_program_end(void (*handler)());
void run_program_end_handlers();

// Functions that put the screen back (graphics closed, terminal modes restored);
// they run, latest first, before the break message is written. Async-signal-safe.
void register_screen_restorer(void (*restore)());
void restore_screens_now();

// Writes all of `count` bytes to a file descriptor with write(2), again after
// an interruption; gives how many were written (fewer only when a write
// failed). Async-signal-safe: usable from the handler.
std::size_t write_all(int fd, const void* bytes, std::size_t count);
inline void write_raw(int fd, std::string_view text) { write_all(fd, text.data(), text.size()); }

}  // namespace navora
