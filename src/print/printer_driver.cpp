/*
 * Drives one printer from its open to its close. An open call loads a record from the table, picks
 * a sink and sends the open string. print_screen_region then sets the screen and printer regions
 * and hands over to the raster engine, and close_printer sends the closing strings, flushes and
 * closes. Bytes collect in d.buffer and leave one block at a time after the port has been polled.
 * d.status is set by whichever step fails and is reset only by the next open, so flush_output and
 * send_control_string report false from then on.
 */
#include "print/printer_driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "screen/graphics.h"
#include "platform/keyboard.h"
#include "platform/text_case.h"
#include "print/raster_engines.h"

namespace navora {
namespace {

// A "$" placeholder may include a string that includes another; a string that
// comes back to itself would never end, so nesting stops here.
constexpr int MAX_STRING_NESTING = CONTROL_STRING_COUNT;

// Record numbers count from 1, so number 1 is table[0]; an empty table refuses every number.
bool load_record(PrinterDriver& d, int number) {
    if (number < 1 || number > static_cast<int>(d.table.size())) {
        d.status = STATUS_BAD_VALUE;
        return false;
    }
    const PrinterDefinition& record = d.table[number - 1];
    // Records outside the format (no dots per byte, or more than a byte holds,
    // or bands of no rows) would divide by zero or never advance.
    if (record.bits_per_byte < 1 || record.bits_per_byte > 8 || record.band_height < 1) {
        d.status = STATUS_BAD_VALUE;
        return false;
    }
    d.record = record;
    int bits = record.bits_per_byte;
    // Bytes per dot column are band_height rows rounded up to whole bytes: 24 rows at 8 bits give
    // 3, and 10 rows at 6 bits give 2.
    d.data_bytes = (record.band_height - 1) / bits + 1;
    int head = std::max<int>(record.head_height, record.band_height);  // a head smaller than its band pads nothing
    // These are the bytes the head covers beyond the band's own: a band of 8 rows on a head of 24
    // at 8 bits gives 3 - 1 = 2.
    d.padding_bytes = ((head - 1) / bits + 1) - d.data_bytes;
    char mode = upper_ascii(record.raster_mode);
    // Modes C and Q print four planes and every other mode prints one; the letter is upper-cased
    // first, so c and q count too.
    d.planes = mode == 'C' || mode == 'Q' ? 4 : 1;
    // This is set when any transform field is non-zero, so output_data_byte skips
    // transform_data_byte for records that change nothing.
    d.transform = record.reverse_bits || record.shift_bits || record.or_mask || record.add_value || record.double_byte;
    d.h_resolution = record.h_resolution;
    d.v_resolution = record.v_resolution;
    d.loaded = true;
    return true;
}

// The port is polled through the driver's replaceable status functions, and a port of kind None
// always reads as ready.
int port_code(const PrinterDriver& d) {
    switch (d.port.kind) {
        case PortKind::Parallel: return parallel_port_code(d.parallel_status(d.port.number));
        case PortKind::Serial: return serial_port_code(d.serial_status(d.port.number));
        case PortKind::None: break;
    }
    return PORT_READY;
}

// Polls a busy port until it is ready or the time-out has passed; gives the
// last status. The tick counter may wrap meanwhile.
int wait_while_busy(const PrinterDriver& d) {
    int code = port_code(d);
    if (code != PORT_BUSY) return code;
    std::uint16_t start = static_cast<std::uint16_t>(bios_tick_count());
    for (;;) {
        code = port_code(d);
        if (code != PORT_BUSY) return code;
        std::uint16_t now = static_cast<std::uint16_t>(bios_tick_count());
        // Unsigned 16-bit subtraction stays right across the wrap: starting at 65530 with now at 4
        // gives 10 ticks. At the time-out the last status, PORT_BUSY, goes back to the caller.
        if (static_cast<std::uint16_t>(now - start) >= d.busy_timeout) return code;
        program_clock().sleep(10);
    }
}

std::size_t sink_write(PrinterDriver& d, const std::uint8_t* bytes, std::size_t count) {
    if (d.sink.memory) {
        // This is the room left under the limit, and 0 once the vector has reached it. With a
        // limit of 1000, 900 bytes held and 512 offered, 100 are taken, and the short count tells
        // flush_output that the sink is full.
        std::size_t room = d.sink.memory_limit - std::min(d.sink.memory_limit, d.sink.memory->size());
        std::size_t taken = std::min(room, count);
        d.sink.memory->insert(d.sink.memory->end(), bytes, bytes + taken);
        return taken;
    }
    return write_printer_output(d.sink.fd, bytes, count);
}

void close_sink(PrinterDriver& d) {
    close_printer_output(d.sink.fd);
    // Any buffered bytes are dropped here, not sent, which is why close_printer flushes before
    // calling this.
    d.sink = PrinterSink{};
    d.open = false;
    d.buffered = 0;
}

bool start_output(PrinterDriver& d) {
    // open must be true before the open string goes out, because output_byte drops every byte
    // while the driver is closed.
    d.open = true;
    d.buffered = 0;
    struct stat file {};
    d.sink.plain_file = d.sink.fd >= 0 && ::fstat(d.sink.fd, &file) == 0 && S_ISREG(file.st_mode);
    // A regular file needs no polling between blocks, so it takes 65536 bytes at a time; devices
    // and memory sinks (fd -1) take 512.
    d.block = d.sink.plain_file ? FILE_BLOCK_SIZE : OUTPUT_BUFFER_SIZE;
    if (d.buffer.size() < d.block) d.buffer.resize(d.block);
    if (send_control_string(d, OPEN_STRING)) return true;
    close_sink(d);
    return false;
}

bool begin_open(PrinterDriver& d, int record) {
    // Reopening a driver that is still open closes the old output first, without its close string
    // and without flushing it.
    if (d.open) close_sink(d);
    d.status = STATUS_OK;
    d.x_cursor = 0;
    d.y_cursor = 0;
    return load_record(d, record);
}

// ---- control strings ----------------------------------------------------------

// The decimal routine: at least `width` characters, filled with "0" after
// the sign.
std::string decimal(int value, int width) {
    std::string digits = std::to_string(value < 0 ? -static_cast<long>(value) : value);
    int sign = value < 0 ? 1 : 0;
    // Zeros go between the sign and the digits: decimal(-7, 3) inserts one zero to give "-07", and
    // a width of 0 adds nothing.
    if (static_cast<int>(digits.size()) + sign < width) digits.insert(0, static_cast<std::size_t>(width - sign) - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

void output_text(PrinterDriver& d, const char* text) {
    for (; *text; ++text) output_byte(d, static_cast<std::uint8_t>(*text));
}

// The 16-bit value of a placeholder variable; `format` stands in for unknown ones.
int variable_value(const PrinterDriver& d, char variable, char format) {
    char mode = d.record.raster_mode;
    switch (variable) {
        case 'B': return d.planes;
        case 'C': {
            // The columns in a band are its bytes divided by one column's bytes, times 8 in modes
            // P and F and times band_height in mode H. For example, 960 band bytes at 3 bytes a
            // column give 320.
            int count = d.band_bytes / (d.data_bytes + d.padding_bytes);
            if (mode == 'P' || mode == 'F') count *= 8;
            if (mode == 'H') count *= d.record.band_height;
            return count;
        }
        case 'H':
        case 'M':
        case 'R': return d.h_resolution;
        case 'U':
        case 'V': return d.v_resolution;
        case 'I': return d.band;
        case 'N': return d.record.band_height * d.bands;
        // These are the rows left, capped at one band's height: band_height 8, 20 bands and band
        // 18 give min(8, 3) = 3.
        case 'P': return std::min<int>(d.record.band_height, d.bands - d.band + 1);
        case 'Q': return d.plane_code;
        case 'S': return d.bands;
        case 'W': return d.band_bytes;
        case 'X': return d.x_cursor;
        case 'Y': return d.y_cursor;
        // An unknown letter takes the code of its format character, so with no format its value is
        // 0.
        default: return static_cast<unsigned char>(format);
    }
}

bool send_string(PrinterDriver& d, int slot, int depth);

// Expands one placeholder (the text between "<" and ">"); false when unusable.
bool expand_placeholder(PrinterDriver& d, std::string_view inside, int depth) {
    if (inside.empty()) return false;
    char variable = upper_ascii(inside[0]);
    std::string_view rest = inside.substr(1);
    // "<$n>" sends the string of slot n in place, one level deeper. n must be all digits and below
    // CONTROL_STRING_COUNT.
    if (variable == '$') {
        if (rest.empty()) return false;
        int slot = 0;
        for (char c : rest) {
            if (c < '0' || c > '9') return false;
            slot = slot * 10 + (c - '0');
        }
        return slot < CONTROL_STRING_COUNT && send_string(d, slot, depth + 1);
    }
    // Only one format character may follow the variable letter, so "<I12>" fails.
    if (rest.size() > 1) return false;
    char format = rest.empty() ? '\0' : upper_ascii(rest[0]);
    // The value is cut to 16 signed bits: 40000 prints as -25536 in the decimal formats, while H
    // and L see the word 0x9C40 again.
    std::int16_t value = static_cast<std::int16_t>(variable_value(d, variable, format));
    auto word = static_cast<std::uint16_t>(value);
    switch (format) {
        case '\0':
        case '0':
        case 'A': output_text(d, decimal(value, 0).c_str()); return true;
        case '1':
        case '2':
        case '3':
        case '4':
        case '5': output_text(d, decimal(value, format - '0').c_str()); return true;
        case 'B':
            // Negative values read as words above 255, so they fail here too.
            if (word > 255) return false;
            output_byte(d, static_cast<std::uint8_t>(word));
            return true;
        // Format C sends the variable's upper-cased letter itself, not its value.
        case 'C': output_byte(d, static_cast<std::uint8_t>(variable)); return true;
        case 'H':
            // H sends the high byte first and L the low byte first, so 0x9C40 goes out as 9C 40 or
            // as 40 9C.
            output_byte(d, static_cast<std::uint8_t>(word >> 8));
            output_byte(d, static_cast<std::uint8_t>(word));
            return true;
        case 'L':
            output_byte(d, static_cast<std::uint8_t>(word));
            output_byte(d, static_cast<std::uint8_t>(word >> 8));
            return true;
        default: return false;
    }
}

// Sends the string of a slot up to its 0xFF end (or the end of the string
// area); false at an unusable placeholder.
bool send_string(PrinterDriver& d, int slot, int depth) {
    // Depths 0 to MAX_STRING_NESTING are accepted, so a slot that includes itself fails after that
    // many levels instead of recursing without end.
    if (depth > MAX_STRING_NESTING) return false;
    std::size_t at = d.record.string_offsets[slot];
    const std::uint8_t* area = d.record.strings;
    // An offset outside the string area makes the slot unusable rather than empty.
    if (at >= STRING_AREA_SIZE) return false;
    while (at < STRING_AREA_SIZE && area[at] != CONTROL_STRING_END) {
        if (area[at] != '<') {
            output_byte(d, area[at++]);
            continue;
        }
        // The closing ">" is searched for within the next 8 positions, stopping early at the end
        // mark. Bytes sent before a failing placeholder stay in the output.
        std::size_t close = at + 1;
        while (close < STRING_AREA_SIZE && close - at <= 8 && area[close] != '>' && area[close] != CONTROL_STRING_END) ++close;
        // At most 7 characters between the brackets, and a ">" before the end.
        if (close >= STRING_AREA_SIZE || area[close] != '>' || close - at - 1 > 7) return false;
        // For "<I3>" starting at 10, the ">" is at 13 and the text inside is the 2 characters
        // "I3"; scanning then resumes at 14.
        std::string_view inside(reinterpret_cast<const char*>(area + at + 1), close - at - 1);
        if (!expand_placeholder(d, inside, depth)) return false;
        at = close + 1;
    }
    return true;
}

// This is a plain function so that it fits the pointer PixelSource holds.
int graphics_pixel(int x, int y) { return get_pixel(x, y); }

// The whole screen of the pixel source: the region, its printer dots, the engine.
bool print_region_of_source(PrinterDriver& d) {
    d.x0 = 0;
    d.y0 = 0;
    d.x1 = d.screen.max_x;
    d.y1 = d.screen.max_y;
    // A source left at its defaults (largest coordinates -1) has no pixels and fails with
    // STATUS_BAD_VALUE.
    if (d.x1 < d.x0 || d.y1 < d.y0) {
        d.status = STATUS_BAD_VALUE;
        return false;
    }
    // Printer dots are screen coordinates times the scale in thousandths, rounded: max_x 639 at
    // x_scale 1500 is 958.5, which becomes 959.
    d.px0 = mul_div_round(d.x0, d.x_scale, 1000);
    d.px1 = mul_div_round(d.x1, d.x_scale, 1000);
    d.py0 = mul_div_round(d.y0, d.y_scale, 1000);
    d.py1 = mul_div_round(d.y1, d.y_scale, 1000);
    return run_raster_engine(d);
}

}  // namespace

int mul_div_round(int a, int b, int c) {
    std::int32_t product = static_cast<std::int32_t>(a) * static_cast<std::int32_t>(b);
    std::int32_t quotient = product / c;
    std::int32_t remainder = product % c;
    // Rounding moves up only for a non-negative product; a negative product stays truncated toward
    // zero. c must not be 0.
    if (2 * remainder >= c) ++quotient;
    // Results above 32767 wrap once they are cut to 16 bits.
    return static_cast<std::int16_t>(quotient);
}

bool status_ends_page(DriverStatus status) { return status >= STATUS_PORT_ERROR || status == STATUS_SHORT_WRITE; }

int parallel_port_code(std::uint8_t bios_status) {
    // Bits 1 and 2 are masked off. The checks run in order: nothing left means no device, bit 5
    // means out of paper, bit 7 means ready unless bit 3 is also set, and anything else means
    // busy. So 0x90 reads as ready and 0x10 as busy.
    std::uint8_t status = bios_status & 0xF9;
    if (status == 0) return PORT_NO_DEVICE;
    if (status & 0x20) return PORT_OUT_OF_PAPER;
    if (status & 0x80) return status & 0x08 ? PORT_ERROR : PORT_READY;
    return PORT_BUSY;
}

int serial_port_code(int line_status) {
    if (line_status == SERIAL_PORT_MISSING) return PORT_NO_DEVICE;
    // Bit 7 is tested before the line bits, so a status with both reads as PORT_ERROR.
    if (line_status & 0x80) return PORT_ERROR;
    if (line_status & 0x0E) return PORT_LINE_ERROR;
    return PORT_READY;
}

bool open_printer(PrinterDriver& d, std::string_view name, int record) {
    if (!begin_open(d, record)) return false;
    d.port = look_up_port(name);
    int code = wait_while_busy(d);
    if (code != PORT_READY) {
        // Each port code maps onto the status list: a missing device gives 13, busy past the
        // time-out 14, out of paper 15, an I/O error 16 and a serial line error 17.
        d.status = static_cast<DriverStatus>(STATUS_PORT_ERROR + code);
        return false;
    }
    int fd = create_printer_output(name, d.port);
    if (fd < 0) {
        d.status = STATUS_CANT_CREATE;
        return false;
    }
    d.sink = PrinterSink{};
    d.sink.fd = fd;
    return start_output(d);
}

bool open_printer_memory(PrinterDriver& d, std::vector<std::uint8_t>& bytes, int record, PortName as_port,
                         std::size_t limit) {
    if (!begin_open(d, record)) return false;
    // The pretended port is still polled at every flush and decides how a short write is reported.
    d.port = as_port;
    d.sink = PrinterSink{};
    d.sink.memory = &bytes;
    d.sink.memory_limit = limit;
    return start_output(d);
}

bool print_screen_region(PrinterDriver& d, const PageRequest& page) {
    if (!d.loaded) {
        d.status = STATUS_NO_RECORD;
        return false;
    }
    if (!d.open) {
        d.status = STATUS_NOT_OPEN;
        return false;
    }
    d.orientation = page.orientation;
    // Scales are clamped, not refused: 50 becomes 100 and 20000 becomes 10000.
    d.x_scale = std::clamp(page.x_scale, SCALE_MIN, SCALE_MAX);
    d.y_scale = std::clamp(page.y_scale, SCALE_MIN, SCALE_MAX);
    d.progress = page.progress;
    d.screen = page.screen;
    if (d.screen.pixel) return print_region_of_source(d);
    // Without a source of its own the driver reads the graphics screen, all of
    // it, whatever viewport the caller had set.
    const ViewportSettings viewport = get_viewport_settings();
    set_viewport(0, 0, get_max_x(), get_max_y(), true);
    d.screen = PixelSource{graphics_pixel, get_max_x(), get_max_y(), graphics_screen.pixels.data()};
    bool printed = print_region_of_source(d);
    // The graphics source is cleared so that no later page inherits it.
    d.screen = PixelSource{};
    set_viewport(viewport.left, viewport.top, viewport.right, viewport.bottom, viewport.clip);
    return printed;
}

bool close_printer(PrinterDriver& d, bool page_end) {
    if (!d.open) {
        d.status = STATUS_NOT_OPEN;
        return false;
    }
    // The page-end result is not checked, but a failure there leaves status set, so the close
    // string then reports false too.
    if (page_end) send_control_string(d, PAGE_END);
    bool sent = send_control_string(d, CLOSE_STRING);
    // The flush and the close run even after failed strings, and the flush result is not part of
    // the return.
    flush_output(d);
    close_sink(d);
    return sent;
}

bool send_control_string(PrinterDriver& d, int slot) {
    if (slot < 0 || slot >= CONTROL_STRING_COUNT || !d.loaded) {
        d.status = STATUS_BAD_VALUE;
        return false;
    }
    if (!send_string(d, slot, 0)) {
        // A bad placeholder overwrites any earlier status with 5.
        d.status = STATUS_BAD_VALUE;
        return false;
    }
    // A string that expanded fully still gives false when a flush during it, or an earlier step,
    // left an error in status.
    return d.status == STATUS_OK;
}

void output_byte(PrinterDriver& d, std::uint8_t byte) {
    if (!d.open) return;
    d.buffer[d.buffered++] = byte;
    // start_output keeps the buffer at least block bytes long, so reaching block is the flush
    // point.
    if (d.buffered == d.block) flush_output(d);
}

void output_bytes(PrinterDriver& d, const std::uint8_t* bytes, std::size_t count) {
    if (!d.open) return;
    while (count > 0) {
        // Each pass copies as much as the current block can take, so a long run crosses block
        // edges with a flush at each.
        std::size_t take = std::min(count, d.block - d.buffered);
        std::memcpy(d.buffer.data() + d.buffered, bytes, take);
        d.buffered += take;
        bytes += take;
        count -= take;
        if (d.buffered == d.block) flush_output(d);
    }
}

std::uint8_t transform_data_byte(const PrinterDefinition& r, std::uint8_t byte) {
    unsigned value = byte;
    // The steps run in order: shift left and drop the high bits (8 or more clears the byte),
    // reverse, add with wrap, then OR in the mask. For example, 0x81 shifted by 1 is 0x02,
    // reversed is 0x40, plus 0x20 is 0x60, and with mask 0x01 it is 0x61.
    value = r.shift_bits >= 8 ? 0 : (value << r.shift_bits) & 0xFF;
    if (r.reverse_bits) {
        unsigned reversed = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (value & (1u << bit)) reversed |= 0x80u >> bit;
        }
        value = reversed;
    }
    value = (value + r.add_value) & 0xFF;
    value |= r.or_mask;
    return static_cast<std::uint8_t>(value);
}

void output_data_byte(PrinterDriver& d, std::uint8_t byte) {
    if (d.transform) {
        byte = transform_data_byte(d.record, byte);
        // A transformed byte equal to a non-zero double_byte goes out twice; a double_byte of 0
        // turns this off.
        if (d.record.double_byte && byte == d.record.double_byte) output_byte(d, byte);
    }
    output_byte(d, byte);
}

bool flush_output(PrinterDriver& d) {
    if (d.buffered > 0) {
        int code = wait_while_busy(d);
        // A port that is not ready records its code in status but does not hold the bytes back.
        if (code != PORT_READY) d.status = static_cast<DriverStatus>(STATUS_PORT_ERROR + code);
        // The bytes go out whatever the port said.
        if (sink_write(d, d.buffer.data(), d.buffered) < d.buffered) {
            // A short write to a parallel port reports the port code (12 when the port had said
            // ready); any other sink reports STATUS_SHORT_WRITE.
            d.status = d.port.kind == PortKind::Parallel ? static_cast<DriverStatus>(STATUS_PORT_ERROR + code)
                                                         : STATUS_SHORT_WRITE;
        }
        // The buffer is emptied even after a short write, so the untaken bytes are lost.
        d.buffered = 0;
    }
    return d.status == STATUS_OK;
}

}  // namespace navora
