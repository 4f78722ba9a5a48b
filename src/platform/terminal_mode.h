// The one owner of standard input's terminal modes. The console keyboard and
// the terminal screen both put the terminal into a raw mode; the modes it had
// before the first of them are kept here, and every way out gives them back.
#pragma once

#include <optional>

namespace navora {

struct RawMode {
    bool signals = true;        // Ctrl-C stays SIGINT
    bool translate_input = true;  // CR to LF and XON/XOFF flow control stay on
    bool block = false;         // a read waits for a byte (else it gives what is there)
};

// Puts standard input into `mode`, made from the modes the terminal had
// before any raw mode (saved now, when none is on). False when standard input
// is no terminal or its modes cannot be read; nothing changes then.
bool enter_raw_mode(const RawMode& mode);

// The raw mode in force, if any.
std::optional<RawMode> raw_mode_in_force();

// Gives the terminal its saved modes back; harmless when no raw mode is on.
// Async-signal-safe (tcsetattr only): the break handler calls it.
void restore_terminal_mode();

}  // namespace navora
