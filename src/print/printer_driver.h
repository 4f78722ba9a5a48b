// The printer driver: turns a screen into the byte stream of the printer that
// one PrinterDefinition describes. It watches the port, buffers the output in
// blocks of 512 bytes, transforms graphics data bytes, expands the control
// strings with their placeholders and runs the raster engine of the record.
//
// The driver reads the picture through a pixel source (the graphics screen
// unless the page names another, a small fake in tests) and writes through one
// sink (a file, a device or memory). Its state is one PrinterDriver, which the
// caller holds from the open to the close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/printer_port.h"
#include "core/printer_definition.h"

namespace navora {

// The last error of the driver, 0 = none.
using DriverStatus = std::int16_t;
constexpr DriverStatus STATUS_OK = 0;
constexpr DriverStatus STATUS_CANT_CREATE = 1;        // the output could not be created
constexpr DriverStatus STATUS_SHORT_WRITE = 3;        // a file or serial device took fewer bytes
constexpr DriverStatus STATUS_BAD_VALUE = 5;          // placeholder, record number, region or record
constexpr DriverStatus STATUS_NOT_OPEN = 7;
constexpr DriverStatus STATUS_NO_RECORD = 8;
constexpr DriverStatus STATUS_PORT_ERROR = 12;        // + the port status below (12: short while ready)
constexpr DriverStatus STATUS_NO_PRINTER = 13;
constexpr DriverStatus STATUS_NOT_READY = 14;
constexpr DriverStatus STATUS_OUT_OF_PAPER = 15;
constexpr DriverStatus STATUS_PRINTER_ERROR = 16;
constexpr DriverStatus STATUS_SERIAL_ERROR = 17;

// Port status codes: what a port says before the driver writes to it.
constexpr int PORT_READY = 0;
constexpr int PORT_NO_DEVICE = 1;
constexpr int PORT_BUSY = 2;
constexpr int PORT_OUT_OF_PAPER = 3;
constexpr int PORT_ERROR = 4;       // I/O error (parallel) or time-out (serial)
constexpr int PORT_LINE_ERROR = 5;  // serial

// The control strings of a record, by slot.
enum ControlString : int {
    OPEN_STRING = 0,
    CLOSE_STRING = 1,
    GRAPHICS_START = 2,
    GRAPHICS_END = 3,
    BAND_START = 4,
    BAND_END = 5,
    PAGE_END = 6,
};

constexpr std::size_t OUTPUT_BUFFER_SIZE = 512;
constexpr int BUSY_TIMEOUT_TICKS = 180;  // about 9.9 seconds
constexpr int SCALE_MIN = 100;
constexpr int SCALE_MAX = 10000;

// Called after every band with the number of the band just sent (from 1) and
// the bands of the page; true asks for the page to be ended now.
using ProgressCallback = std::function<bool(int band, int total)>;

// What the driver prints from: the colour of a screen pixel, and the largest
// coordinates of the screen.
struct PixelSource {
    int (*pixel)(int x, int y) = nullptr;
    int max_x = -1;
    int max_y = -1;
    // The same pixels row by row (max_x + 1 to a row), when the source has
    // them in memory: the engines then read them without a call per pixel.
    const std::uint8_t* pixels = nullptr;
};

// Where the bytes go: a file or device, or memory (tests and benchmarks),
// which takes at most `memory_limit` bytes, as a disk that fills up would.
struct PrinterSink {
    int fd = -1;
    std::vector<std::uint8_t>* memory = nullptr;
    std::size_t memory_limit = SIZE_MAX;
    // A plain file has no port status to watch between blocks: its blocks are
    // written FILE_BLOCK_SIZE at a time.
    bool plain_file = false;
};

constexpr std::size_t FILE_BLOCK_SIZE = 1 << 16;

// One page to print: the screen it shows, how it lies on the paper and how
// large, and who watches it print.
struct PageRequest {
    PixelSource screen;  // no pixel function: the graphics screen
    int orientation = 0;  // 0 portrait, 1 landscape, 2 landscape turned the other way
    int x_scale = 1000;   // thousandths of a printer dot per screen pixel, each kept within 100..10000
    int y_scale = 1000;
    ProgressCallback progress;  // empty: none
};

// The state of one printer from its open to its close.
struct PrinterDriver {
    // The records that the open calls load from (record numbers count from 1).
    explicit PrinterDriver(std::span<const PrinterDefinition> records = {}) : table(records) {}

    std::span<const PrinterDefinition> table;
    PrinterDefinition record{};  // the loaded record
    bool loaded = false;
    int data_bytes = 0;     // per column
    int padding_bytes = 0;  // per column
    int planes = 1;
    bool transform = false;
    int h_resolution = 0;
    int v_resolution = 0;

    PortName port;
    PrinterSink sink;
    bool open = false;
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(OUTPUT_BUFFER_SIZE);
    std::size_t block = OUTPUT_BUFFER_SIZE;  // bytes sent at a time: OUTPUT_BUFFER_SIZE, or FILE_BLOCK_SIZE to a plain file
    std::size_t buffered = 0;
    int busy_timeout = BUSY_TIMEOUT_TICKS;
    // The BIOS port services; replaced in tests.
    std::uint8_t (*parallel_status)(int number) = bios_printer_status;
    int (*serial_status)(int number) = bios_serial_status;

    // The page being printed, as its request gave it (the scales kept in range).
    int orientation = 0;
    int x_scale = 1000;
    int y_scale = 1000;
    ProgressCallback progress;
    PixelSource screen;

    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;      // the screen region
    int px0 = 0, px1 = 0, py0 = 0, py1 = 0;  // the printer region
    int bands = 0;       // S
    int band = 0;        // I, from 1
    int band_bytes = 0;  // W
    int x_cursor = 0;
    int y_cursor = 0;
    int step = 1;
    int plane_code = 0;  // Q

    DriverStatus status = STATUS_OK;
};

// a × b ÷ c in 32 bits, rounded half up; the result is 16-bit.
int mul_div_round(int a, int b, int c);

// Loads record `record` of the driver's table, checks the port (waiting while
// it is busy), creates the output and sends the open string. False, with the
// output closed and the reason in driver.status, when any step fails.
bool open_printer(PrinterDriver& driver, std::string_view name, int record);

// The same into memory: `as_port` pretends the bytes go to that port.
bool open_printer_memory(PrinterDriver& driver, std::vector<std::uint8_t>& bytes, int record, PortName as_port = {},
                         std::size_t limit = SIZE_MAX);

// Prints the whole screen of the page's pixel source (the graphics screen with
// the viewport set to all of it); true when the engine finished or the progress
// callback ended the page.
bool print_screen_region(PrinterDriver& driver, const PageRequest& page);

// Sends the page-end string when asked, then the close string, flushes and
// closes; gives the result of sending the close string.
bool close_printer(PrinterDriver& driver, bool page_end);

// ---- pieces the engines share, open for tests -----------------------------------

// The status code of a parallel port's BIOS byte, and of a serial line status.
int parallel_port_code(std::uint8_t bios_status);
int serial_port_code(int line_status);

// A port error or a short write: the engine stops after the current band.
bool status_ends_page(DriverStatus status);

// Sends a control string with its placeholders; false when a placeholder is
// unusable (status 5) or the status is not 0 afterwards.
bool send_control_string(PrinterDriver& driver, int slot);

// One byte as it is (control strings, padding), and one graphics data byte
// through the record's transform.
void output_byte(PrinterDriver& driver, std::uint8_t byte);
void output_data_byte(PrinterDriver& driver, std::uint8_t byte);
void output_bytes(PrinterDriver& driver, const std::uint8_t* bytes, std::size_t count);  // as they are, like output_byte
std::uint8_t transform_data_byte(const PrinterDefinition& record, std::uint8_t byte);  // the transform alone (no doubling)
bool flush_output(PrinterDriver& driver);

}  // namespace navora
