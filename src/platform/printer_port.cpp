/*
 * Maps DOS printer and serial port names to host devices, or to files named by NAVORA_LPT1..3, and
 * answers the BIOS status queries for them. create_printer_output records each output it opens on
 * a parallel port, so bios_printer_status reads the status through that descriptor while it is
 * open, and close_printer_output clears the record. The BIOS character service keeps one output
 * per printer, opened on first use, and buffers bytes in 4096-byte blocks. A failure persists
 * until bios_printer_release flushes, closes and resets that printer.
 */
#include "platform/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/console.h"
#include "platform/dos_files.h"

namespace navora {
namespace {

constexpr int PARALLEL_PORTS = 3;
constexpr int SERIAL_PORTS = 4;
constexpr unsigned LP_MAJOR_NUMBER = 6;     // the parallel-port printer driver
constexpr unsigned USB_LP_MAJOR_NUMBER = 180;  // USB printers (usblp)
constexpr std::uint8_t ALWAYS_READY = 0x90;    // not busy, selected
constexpr std::uint8_t NO_PRINTER = 0x00;
constexpr std::uint8_t BUSY_SELECTED = 0x10;
constexpr std::uint8_t IO_ERROR = 0x88;

// Only ASCII letters are changed, so port names compare case-blind without the locale.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

const char* override_variable(int number) {
    static const char* const names[PARALLEL_PORTS] = {"NAVORA_LPT1", "NAVORA_LPT2", "NAVORA_LPT3"};
    return number >= 1 && number <= PARALLEL_PORTS ? names[number - 1] : nullptr;
}

// NAVORA_LPTn, when set and not empty.
const char* port_override(PortName port) {
    if (port.kind != PortKind::Parallel) return nullptr;
    const char* variable = override_variable(port.number);
    const char* value = variable ? std::getenv(variable) : nullptr;
    return value && *value ? value : nullptr;
}

// These errors mean no device is there; any other error counts as busy or as an I/O error.
bool device_missing(int error) { return error == ENOENT || error == ENXIO || error == ENODEV || error == EIO; }

// The output opened on each parallel port. The host's printer drivers take one
// opener at a time, so while the port is open its status is read through it.
std::array<int, PARALLEL_PORTS> open_parallel_outputs = {-1, -1, -1};

// The BIOS byte of an open parallel device: the status register with its
// acknowledge and error lines turned round, as the BIOS gives them.
std::uint8_t open_device_status(int fd) {
    struct stat info;
    // Anything but a character device gives major 0, which matches neither driver.
    unsigned major = ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) ? ::major(info.st_rdev) : 0;
    bool usb = major == USB_LP_MAJOR_NUMBER;
    bool parallel = major == LP_MAJOR_NUMBER;
    int raw = 0;
    bool known = (usb || parallel) && ::ioctl(fd, LPGETSTATUS, &raw) == 0;
    if (!known) return ALWAYS_READY;  // another device that takes bytes as they come
    // USB printers have no busy line: their port status leaves bit 7 clear.
    if (usb) raw |= 0x80;
    // The XOR inverts the two lines, and the mask drops the low three bits.
    return static_cast<std::uint8_t>((raw ^ 0x48) & 0xF8);
}

std::uint8_t parallel_device_status(const std::string& path) {
    // Opened without blocking and closed at once, so a status query neither waits nor keeps the
    // port.
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (device_missing(errno)) return NO_PRINTER;
        return errno == EBUSY ? BUSY_SELECTED : IO_ERROR;
    }
    std::uint8_t status = open_device_status(fd);
    ::close(fd);
    return status;
}

bool is_character_device(int fd) {
    struct stat info;
    return ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode);
}

// A terminal line passes every byte unchanged and adds nothing.
void make_raw(int fd) {
    struct termios settings;
    if (::tcgetattr(fd, &settings) != 0) return;
    ::cfmakeraw(&settings);
    ::tcsetattr(fd, TCSANOW, &settings);
}

}  // namespace

PortName look_up_port(std::string_view name) {
    // A trailing colon is dropped, so "lpt2:" is LPT2; PRN and AUX stand for LPT1 and COM1.
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);
    struct Entry {
        const char* name;
        PortKind kind;
        int number;
    };
    static const Entry table[] = {
        {"LPT1", PortKind::Parallel, 1}, {"LPT2", PortKind::Parallel, 2}, {"LPT3", PortKind::Parallel, 3},
        {"COM1", PortKind::Serial, 1},   {"COM2", PortKind::Serial, 2},   {"COM3", PortKind::Serial, 3},
        {"COM4", PortKind::Serial, 4},   {"PRN", PortKind::Parallel, 1},  {"AUX", PortKind::Serial, 1},
    };
    for (const Entry& entry : table) {
        if (equals_ignoring_case(name, entry.name)) return {entry.kind, entry.number};
    }
    return {};
}

std::string port_device(PortName port) {
    if (const char* value = port_override(port)) return value;
    switch (port.kind) {
        // Ports count from 1 and devices from 0: LPT2 is /dev/lp1 and COM1 is /dev/ttyS0.
        case PortKind::Parallel: return "/dev/lp" + std::to_string(port.number - 1);
        case PortKind::Serial: return "/dev/ttyS" + std::to_string(port.number - 1);
        case PortKind::None: break;
    }
    return {};
}

std::uint8_t bios_printer_status(int number) {
    if (number < 1 || number > PARALLEL_PORTS) return NO_PRINTER;
    int open_output = open_parallel_outputs[static_cast<std::size_t>(number - 1)];
    if (open_output >= 0) return open_device_status(open_output);
    PortName port{PortKind::Parallel, number};
    std::string path = port_device(port);
    if (port_override(port)) {
        struct stat info;
        // A file standing for the port (or one still to be created) is always ready.
        if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return ALWAYS_READY;
    }
    return parallel_device_status(path);
}

int bios_serial_status(int number) {
    if (number < 1 || number > SERIAL_PORTS) return SERIAL_PORT_MISSING;
    std::string path = port_device({PortKind::Serial, number});
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return device_missing(errno) ? SERIAL_PORT_MISSING : 0x80;
    ::close(fd);
    return 0x60;
}

int create_printer_output(std::string_view name, PortName port) {
    int fd = -1;
    // A name that is no port is a host file, created or truncated; an empty host path gives -1.
    if (port.kind == PortKind::None) {
        std::string path = host_path(std::string(name));
        if (path.empty()) return -1;
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } else if (port_override(port)) {
        // An override may name a plain file, so it is created and truncated.
        fd = ::open(port_device(port).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
    } else {
        // A port's own device is never created: a missing one is no printer.
        fd = ::open(port_device(port).c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        // Opened without blocking so that a missing or stuck printer does not hang the open, then
        // set back to blocking for the writes.
        if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    // Character devices are put in raw mode; tcgetattr fails on non-terminals, which are then left
    // as they are.
    if (fd >= 0 && is_character_device(fd)) make_raw(fd);
    // Only parallel ports are recorded, so that their status can be read through this descriptor.
    if (fd >= 0 && port.kind == PortKind::Parallel && port.number >= 1 && port.number <= PARALLEL_PORTS) {
        open_parallel_outputs[static_cast<std::size_t>(port.number - 1)] = fd;
    }
    return fd;
}

std::size_t write_printer_output(int fd, const std::uint8_t* bytes, std::size_t count) {
    return write_all(fd, bytes, count);
}

void close_printer_output(int fd) {
    if (fd < 0) return;
    // Each record of this descriptor is cleared before it is closed, so a status query never reads
    // a closed descriptor.
    for (int& open_output : open_parallel_outputs) {
        if (open_output == fd) open_output = -1;
    }
    ::close(fd);
}

// ---- the BIOS character service ------------------------------------------------

namespace {

// One entry per LPT, indexed from 0; `failed` stays set until bios_printer_release.
struct BiosPrinter {
    int fd = -1;
    bool failed = false;
    std::vector<std::uint8_t> pending;
};
std::array<BiosPrinter, PARALLEL_PORTS> bios_printers;
constexpr std::size_t BIOS_BLOCK = 4096;

bool bios_flush(BiosPrinter& printer) {
    // The buffer is dropped even when the write falls short, and the failure is kept.
    bool ok = write_printer_output(printer.fd, printer.pending.data(), printer.pending.size()) == printer.pending.size();
    printer.pending.clear();
    if (!ok) printer.failed = true;
    return ok;
}

}  // namespace

bool bios_printer_available(int printer) {
    // Printers count from 0 here and ports from 1, so printer 0 is LPT1.
    if (printer < 0 || printer >= PARALLEL_PORTS) return false;
    BiosPrinter& state = bios_printers[static_cast<std::size_t>(printer)];
    if (state.fd < 0 && !state.failed) {
        PortName port{PortKind::Parallel, printer + 1};
        // After a failed open, the port is not tried again until a release.
        state.fd = create_printer_output(port_device(port), port);
        if (state.fd < 0) state.failed = true;
    }
    return !state.failed;
}

bool bios_print_character(int printer, std::uint8_t byte) {
    if (!bios_printer_available(printer)) return false;
    BiosPrinter& state = bios_printers[static_cast<std::size_t>(printer)];
    state.pending.push_back(byte);
    // Bytes wait until 4096 are held. Only that flush can report a write failure, so true before
    // it means only that the byte is queued.
    return state.pending.size() < BIOS_BLOCK || bios_flush(state);
}

bool bios_printer_release(int printer) {
    if (printer < 0 || printer >= PARALLEL_PORTS) return false;
    BiosPrinter& state = bios_printers[static_cast<std::size_t>(printer)];
    if (state.fd >= 0) {
        if (!state.pending.empty()) bios_flush(state);
        close_printer_output(state.fd);
    }
    // Reports any failure since the printer was opened, including one from the flush just made.
    bool ok = !state.failed;
    // The reset lets the next character open the port afresh.
    state = BiosPrinter{};
    return ok;
}

}  // namespace navora
