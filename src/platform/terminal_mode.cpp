/*
 * Keeps one saved copy of standard input's terminal modes, taken when the first raw mode is
 * entered, and builds every raw mode from that copy. A later enter_raw_mode only changes the mode
 * in force, while restore_terminal_mode puts the saved copy back and clears raw_on, so the next
 * entry saves afresh.
 */
#include "platform/terminal_mode.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>

namespace navora {

namespace {
struct termios saved_modes;
// A sig_atomic_t because restore_terminal_mode, which reads and clears it, is called from the
// break handler.
volatile std::sig_atomic_t raw_on = 0;
RawMode mode_in_force;
}  // namespace

bool enter_raw_mode(const RawMode& mode) {
    if (::isatty(STDIN_FILENO) != 1) return false;
    if (!raw_on && ::tcgetattr(STDIN_FILENO, &saved_modes) != 0) return false;
    struct termios raw = saved_modes;
    tcflag_t local_off = ICANON | ECHO;
    if (!mode.signals) local_off |= ISIG;
    raw.c_lflag &= ~local_off;
    if (!mode.translate_input) raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    raw.c_cc[VMIN] = mode.block ? 1 : 0;
    raw.c_cc[VTIME] = 0;
    mode_in_force = mode;
    raw_on = 1;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    return true;
}

std::optional<RawMode> raw_mode_in_force() {
    if (!raw_on) return std::nullopt;
    return mode_in_force;
}

void restore_terminal_mode() {
    if (!raw_on) return;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
    raw_on = 0;
}

}  // namespace navora
