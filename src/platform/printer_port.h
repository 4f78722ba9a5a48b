// The PC's printer ports on Linux: LPT1..LPT3 are /dev/lp0..2 (or whatever
// NAVORA_LPT1..3 names), COM1..COM4 are /dev/ttyS0..3. The BIOS status of a
// port is made from what the host's parallel-port driver reports; a plain file
// standing for a port is always ready.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace navora {

enum class PortKind : std::uint8_t { None = 0, Parallel = 1, Serial = 2 };

struct PortName {
    PortKind kind = PortKind::None;  // None: the name is a file
    int number = 0;                  // 1 to 4
};

// The port table: LPT1..3 and PRN (LPT1), COM1..4 and AUX (COM1), compared
// without regard to case; a trailing colon ("LPT1:") is allowed as on DOS.
// Any other name is a file.
PortName look_up_port(std::string_view name);

// The host file or device that stands for a port: NAVORA_LPTn when set, else
// /dev/lp(n-1) or /dev/ttyS(n-1).
std::string port_device(PortName port);

// INT 17h function 02h: the status byte of parallel port `number` (1 to 3):
// 0x80 not busy, 0x40 acknowledge, 0x20 out of paper, 0x10 selected, 0x08 I/O
// error. A missing device gives 0 (no printer); a file is always ready (0x90).
// While create_printer_output has the port open, the status is read through
// that output (the device takes one opener at a time).
std::uint8_t bios_printer_status(int number);

// INT 14h function 03h: the line status of serial port `number` (1 to 4):
// 0x80 time-out, 0x0E line errors, 0x60 transmitter empty; SERIAL_PORT_MISSING
// when the host has no such device.
constexpr int SERIAL_PORT_MISSING = -1;
int bios_serial_status(int number);

// Opens the output for a port (its device, created when NAVORA_LPTn names a
// file) or a file in the current directory, created or truncated. A character
// device is put into raw mode, so every byte passes unchanged. -1 on failure.
int create_printer_output(std::string_view name, PortName port);

// Writes all the bytes it can; gives how many were written (short on a full
// disk or a device that gave up).
std::size_t write_printer_output(int fd, const std::uint8_t* bytes, std::size_t count);
void close_printer_output(int fd);

// Whether BIOS printer `printer` (0 is LPT1) has a device to take characters;
// opens it for bios_print_character.
bool bios_printer_available(int printer);

// INT 17h function 00h: one character to BIOS printer `printer` (0 is LPT1).
// Gives false when the port's device cannot be opened. The characters are
// collected and written in blocks; bios_printer_release writes the rest and
// closes the device, giving false when any character was lost.
bool bios_print_character(int printer, std::uint8_t byte);
bool bios_printer_release(int printer);

}  // namespace navora
