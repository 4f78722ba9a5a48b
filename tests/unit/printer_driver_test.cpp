// The printer-driver layer: rounding and scale clamps, the placeholders of the
// control strings, the data-byte transform, the port table and port statuses,
// the buffered output with its failures, opening and the band loop.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "screen/graphics.h"
#include "platform/printer_port.h"
#include "print/print_screen.h"
#include "print/printer_driver.h"
#include "support/test_support.h"
#include "unit/printer_fixture.h"

namespace navora {
namespace {

using test::bytes_of;
using test::FakeScreen;
using test::print_fake;
using test::ScratchDir;
using test::test_record;

using Bytes = std::vector<std::uint8_t>;

TEST(PrinterDriverTest, MulDivRoundsHalfUpAndScalesAreClamped) {
    struct Case {
        int a, b, c, result;
    };
    const Case cases[] = {
        {479, 878, 1000, 421}, {639, 1464, 1000, 935}, {1, 1464, 1000, 1}, {1, 1000, 2000, 1},
        {3, 1000, 2000, 2},    {1, 1000, 3000, 0},     {935, 1000, 1464, 639}, {0, 5, 7, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(mul_div_round(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;

    const PrinterDefinition record = test_record('V', 8, 8, 8);
    FakeScreen screen(1, 1);
    struct Scales {
        int x, y, kept_x, kept_y;
    };
    for (const Scales& scales : {Scales{50, 20000, 100, 10000}, Scales{1464, 878, 1464, 878}}) {
        PrinterDriver driver({&record, 1});
        Bytes sink;
        ASSERT_TRUE(open_printer_memory(driver, sink, 1));
        PageRequest page;
        page.screen = test::fake_source(screen);
        page.x_scale = scales.x;
        page.y_scale = scales.y;
        EXPECT_TRUE(print_screen_region(driver, page));
        EXPECT_EQ(driver.x_scale, scales.kept_x);
        EXPECT_EQ(driver.y_scale, scales.kept_y);
    }
}

// Sends string 7 of a record whose band state is set as given; gives the bytes
// and the status.
struct Expansion {
    Bytes bytes;
    DriverStatus status;
    bool sent;
};

Expansion expand(const std::string& text, char mode = 'V', int band_height = 8) {
    static PrinterDefinition record;
    record = test_record(mode, 8, band_height, band_height);
    record.h_resolution = 120;
    record.v_resolution = -72;
    test::set_strings(record, {"", "", "", "", "", "", "", text, "[8]", "<$8>", "<$10>"});
    Expansion result;
    PrinterDriver driver({&record, 1});
    EXPECT_TRUE(open_printer_memory(driver, result.bytes, 1));
    driver.bands = 53;
    driver.band = 52;
    driver.band_bytes = 300;
    driver.y_cursor = 17;
    driver.plane_code = '5';
    result.sent = send_control_string(driver, 7);
    result.status = driver.status;
    close_printer(driver, false);
    return result;
}

TEST(ControlStringTest, PlaceholdersAndFormats) {
    struct Case {
        const char* text;
        Bytes bytes;
    };
    const Case cases[] = {
        {"a<W>b", bytes_of("a300b")},            // no format: decimal without padding
        {"<W3>|<W5>|<W0>|<WA>", bytes_of("300|00300|300|300")},
        {"<WL><WH>", {0x2C, 0x01, 0x01, 0x2C}},  // low byte first, then high byte first
        {"<IB><SB>", {52, 53}},
        {"<H>,<M>,<R>,<U>,<V>", bytes_of("120,120,120,-72,-72")},
        {"<V4>", bytes_of("-072")},               // the sign before the zeros
        {"<N>,<P>,<X>,<Y>,<QB>", bytes_of("424,2,0,17,5")},
        {"<C>,<B>", bytes_of("300,1")},           // W ÷ bytes per column
        {"<wl><il>", {0x2C, 0x01, 52, 0}},        // letters taken as upper case
        {"<<C><WC><ZC>", bytes_of("<WZ")},        // format C: the variable letter itself
        {"<ZB><Z>", {'B', '0'}},                  // other characters: the format character's code
        {"<$8>x<$9>", bytes_of("[8]x[8]")},        // another slot, with its own placeholders
        {"<$008>", bytes_of("[8]")},              // the slot number in decimal
        {"\x1B\x1A", {0x1B, 0x1A}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Expansion result = expand(c.text);
        EXPECT_TRUE(result.sent);
        EXPECT_EQ(result.status, STATUS_OK);
        EXPECT_EQ(result.bytes, c.bytes);
    }
}

TEST(ControlStringTest, ColumnCountFollowsTheModeLetter) {
    struct Case {
        char mode;
        int band_height;
        const char* count;
    };
    // W is 300 bytes; 8 pins make one data byte per column.
    const Case cases[] = {{'V', 8, "300"}, {'P', 1, "2400"}, {'F', 1, "2400"}, {'p', 1, "300"},
                          {'H', 8, "2400"}, {'h', 8, "300"},  {'V', 24, "100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(expand("<C>", c.mode, c.band_height).bytes, bytes_of(c.count));
    }
}

TEST(ControlStringTest, UnusableValuesStopTheStringWithStatus5) {
    const char* cases[] = {
        "ok<WB>no",     // 300 does not fit a byte
        "ok<WX>no",     // no such format
        "ok<W12>no",    // one format letter at most
        "ok<$11>no",    // no such slot
        "ok<$>no",
        "ok<>no",
        "ok<W",         // never closed
        "ok<12345678>", // more than 7 characters
        "ok<$10>",      // slot 10 includes itself forever
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        Expansion result = expand(text);
        EXPECT_FALSE(result.sent);
        EXPECT_EQ(result.status, STATUS_BAD_VALUE);
        ASSERT_GE(result.bytes.size(), 2u);
        EXPECT_EQ(Bytes(result.bytes.begin(), result.bytes.begin() + 2), bytes_of("ok"));
        EXPECT_EQ(std::string(result.bytes.begin(), result.bytes.end()).find("no"), std::string::npos);
    }
}

TEST(DataByteTransformTest, ShiftReverseAddOrInThatOrder) {
    struct Case {
        int reverse, shift, mask, add;
        std::uint8_t in, out;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0x5A, 0x5A},
        {0, 2, 0, 0, 0xC1, 0x04},  // bits leaving the byte are lost
        {1, 0, 0, 0, 0x01, 0x80},
        {1, 1, 0, 0, 0x41, 0x41},  // shifted to 0x82, then reversed
        {0, 0, 0, 0x3F, 0xC1, 0x00},
        {0, 0, 0x40, 0x3F, 0x01, 0x40},  // added before the mask
        {1, 2, 0x01, 0x10, 0x03, 0x41},  // 0x0C, reversed 0x30, +0x10 = 0x40, | 0x01
    };
    for (const Case& c : cases) {
        PrinterDefinition record = test_record('V', 8, 8, 8);
        record.reverse_bits = static_cast<std::uint8_t>(c.reverse);
        record.shift_bits = static_cast<std::uint8_t>(c.shift);
        record.or_mask = static_cast<std::uint8_t>(c.mask);
        record.add_value = static_cast<std::uint8_t>(c.add);
        EXPECT_EQ(transform_data_byte(record, c.in), c.out) << int(c.in);
    }
}

TEST(DataByteTransformTest, DoubledBytesAreGraphicsDataOnly) {
    FakeScreen screen(2, 8);
    screen.at(0, 3) = 1;  // column 0 is the byte 0x10
    screen.at(0, 4) = 1;
    screen.at(0, 6) = 1;  // 0x1A
    screen.at(1, 0) = 1;  // column 1 is 0x80
    PrinterDefinition record = test_record('V', 8, 8, 8);
    record.double_byte = 0x1A;
    test::set_strings(record, {"\x1A", "", "", "", "[<WB>]", "", ""});
    auto result = print_fake(record, screen);
    // W counts the columns' bytes before doubling; the 0x1A of the open string
    // goes out once.
    EXPECT_EQ(result.bytes, (Bytes{0x1A, 0x0D, '[', 2, ']', 0x1A, 0x1A, 0x80}));
}

TEST(PrinterPortTest, NamesOfThePortTable) {
    struct Case {
        const char* name;
        PortKind kind;
        int number;
    };
    const Case cases[] = {
        {"LPT1", PortKind::Parallel, 1}, {"lpt1", PortKind::Parallel, 1}, {"Lpt3:", PortKind::Parallel, 3},
        {"PRN", PortKind::Parallel, 1},  {"com4", PortKind::Serial, 4},   {"AUX", PortKind::Serial, 1},
        {"NAVORA.PRN", PortKind::None, 0}, {"LPT4", PortKind::None, 0},   {"LPT1.TXT", PortKind::None, 0},
    };
    for (const Case& c : cases) {
        PortName port = look_up_port(c.name);
        EXPECT_EQ(port.kind, c.kind) << c.name;
        EXPECT_EQ(port.number, c.number) << c.name;
    }
}

TEST(PrinterPortTest, StatusCodesFromTheBiosBytes) {
    struct Case {
        int bios;
        int code;
    };
    const Case parallel[] = {{0x00, PORT_NO_DEVICE}, {0x06, PORT_NO_DEVICE}, {0x90, PORT_READY},
                             {0xD0, PORT_READY},     {0x98, PORT_ERROR},     {0x10, PORT_BUSY},
                             {0x30, PORT_OUT_OF_PAPER}, {0xB0, PORT_OUT_OF_PAPER}, {0x01, PORT_BUSY}};
    for (const Case& c : parallel) EXPECT_EQ(parallel_port_code(static_cast<std::uint8_t>(c.bios)), c.code) << c.bios;
    const Case serial[] = {{0x60, PORT_READY}, {0x80, PORT_ERROR}, {0x02, PORT_LINE_ERROR},
                           {0x08, PORT_LINE_ERROR}, {SERIAL_PORT_MISSING, PORT_NO_DEVICE}};
    for (const Case& c : serial) EXPECT_EQ(serial_port_code(c.bios), c.code) << c.bios;
}

TEST(PrinterPortTest, PortsStandForDevicesOrFiles) {
    ScratchDir dir;
    ::unsetenv("NAVORA_LPT2");
    EXPECT_EQ(port_device({PortKind::Parallel, 2}), "/dev/lp1");
    EXPECT_EQ(port_device({PortKind::Serial, 3}), "/dev/ttyS2");
    std::string file = (dir / "lpt2.out").string();
    ::setenv("NAVORA_LPT2", file.c_str(), 1);
    EXPECT_EQ(port_device({PortKind::Parallel, 2}), file);
    EXPECT_EQ(bios_printer_status(2), 0x90);  // a file, even one still to be made, is ready

    PrinterDefinition record = builtin_printer_definition();
    PrinterDriver driver({&record, 1});
    ASSERT_TRUE(open_printer(driver, "lpt2", 1));
    // While the port is open its status comes through the open output: a
    // printer device would refuse a second opener and look busy.
    struct stat device;
    if (::stat("/dev/lp1", &device) != 0) {
        ::unsetenv("NAVORA_LPT2");
        EXPECT_EQ(bios_printer_status(2), 0x90);
    }
    EXPECT_TRUE(close_printer(driver, true));
    EXPECT_EQ(test::read_file(file), (Bytes{0x1B, 0x40, 0x0C}));
    ::unsetenv("NAVORA_LPT2");

    struct stat info;
    if (::stat("/dev/lp2", &info) != 0) {
        ::unsetenv("NAVORA_LPT3");
        EXPECT_EQ(bios_printer_status(3), 0x00);
        EXPECT_FALSE(open_printer(driver, "LPT3", 1));
        EXPECT_EQ(driver.status, STATUS_NO_PRINTER);
        EXPECT_FALSE(bios_printer_available(2));
        bios_printer_release(2);
    }
}

TEST(OpenPrinterTest, FailuresLeaveTheOutputClosed) {
    ScratchDir dir;
    PrinterDefinition records[2] = {builtin_printer_definition(), builtin_printer_definition()};
    records[1].bits_per_byte = 0;  // outside the format
    PrinterDriver driver(records);
    struct Case {
        const char* what;
        std::string name;
        int record;
        DriverStatus status;
    };
    const Case cases[] = {
        {"record 0", (dir / "a.prn").string(), 0, STATUS_BAD_VALUE},
        {"record past the table", (dir / "a.prn").string(), 3, STATUS_BAD_VALUE},
        {"no bits per byte", (dir / "a.prn").string(), 2, STATUS_BAD_VALUE},
        {"no such directory", (dir / "missing" / "a.prn").string(), 1, STATUS_CANT_CREATE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(open_printer(driver, c.name, c.record));
        EXPECT_EQ(driver.status, c.status);
        EXPECT_FALSE(driver.open);
    }

    // An open string with an unusable placeholder: the output is closed again.
    test::set_strings(records[0], {"\x1B@<WX>"});
    EXPECT_FALSE(open_printer(driver, (dir / "b.prn").string(), 1));
    EXPECT_EQ(driver.status, STATUS_BAD_VALUE);
    EXPECT_FALSE(driver.open);

    EXPECT_FALSE(print_screen_region(driver, PageRequest{}));
    EXPECT_EQ(driver.status, STATUS_NOT_OPEN);
    driver.loaded = false;
    EXPECT_FALSE(print_screen_region(driver, PageRequest{}));
    EXPECT_EQ(driver.status, STATUS_NO_RECORD);
}

// Stand-ins for the BIOS port services.
std::uint8_t fake_parallel_byte = 0x90;
std::uint8_t fake_parallel(int) { return fake_parallel_byte; }
struct FakePorts {
    ~FakePorts() { fake_parallel_byte = 0x90; }
};

std::vector<std::pair<int, int>> progress_calls;
int abort_at_band = 0;
bool record_progress(int band, int total) {
    progress_calls.emplace_back(band, total);
    return band == abort_at_band;
}

// A full screen of dots: every band of the built-in record is 936 columns.
FakeScreen dotted_screen() {
    FakeScreen screen(640, 480);
    for (int& pixel : screen.pixels) pixel = 1;
    return screen;
}

struct BandLoopRun {
    bool printed;
    DriverStatus status;
    Bytes bytes;
};

BandLoopRun print_dotted(std::size_t limit, PortName as_port = {}) {
    static PrinterDefinition record;
    record = builtin_printer_definition();
    static FakeScreen screen = dotted_screen();
    BandLoopRun run;
    PrinterDriver driver({&record, 1});
    driver.parallel_status = fake_parallel;
    EXPECT_TRUE(open_printer_memory(driver, run.bytes, 1, as_port, limit));
    progress_calls.clear();
    PageRequest page;
    page.screen = test::fake_source(screen);
    page.x_scale = 1464;
    page.y_scale = 878;
    page.progress = record_progress;
    run.printed = print_screen_region(driver, page);
    run.status = driver.status;
    close_printer(driver, true);
    return run;
}

TEST(PrinterBandLoopTest, ProgressAfterEveryBandAndEscEndsThePageCleanly) {
    abort_at_band = 2;
    BandLoopRun run = print_dotted(SIZE_MAX);
    abort_at_band = 0;
    EXPECT_TRUE(run.printed);
    EXPECT_EQ(run.status, STATUS_OK);
    EXPECT_EQ(progress_calls, (std::vector<std::pair<int, int>>{{1, 53}, {2, 53}}));
    // open, CR, graphics start, two bands of 936 columns, graphics end, page end.
    ASSERT_EQ(run.bytes.size(), 2u + 1 + 3 + 2 * (4 + 936 + 2) + 2 + 1);
    EXPECT_EQ(Bytes(run.bytes.end() - 5, run.bytes.end()), (Bytes{0x0D, 0x0A, 0x1B, 0x32, 0x0C}));
}

TEST(PrinterBandLoopTest, ShortWritesAndPortErrorsEndThePageAfterTheCurrentBand) {
    // A disk that takes 600 bytes: the second block of 512 falls short in band 2.
    BandLoopRun full = print_dotted(600);
    EXPECT_FALSE(full.printed);
    EXPECT_EQ(full.status, STATUS_SHORT_WRITE);
    EXPECT_EQ(progress_calls.size(), 1u);
    EXPECT_EQ(full.bytes.size(), 600u);

    FakePorts ports;
    // The same on a parallel port that says it is ready: status 12.
    BandLoopRun parallel = print_dotted(600, {PortKind::Parallel, 1});
    EXPECT_EQ(parallel.status, STATUS_PORT_ERROR);
    EXPECT_EQ(progress_calls.size(), 1u);

    // Paper runs out: the blocks are still written, the page ends after the band.
    fake_parallel_byte = 0x90;
    static PrinterDefinition record = builtin_printer_definition();
    Bytes bytes;
    PrinterDriver driver({&record, 1});
    driver.parallel_status = fake_parallel;
    ASSERT_TRUE(open_printer_memory(driver, bytes, 1, {PortKind::Parallel, 1}));
    fake_parallel_byte = 0xB0;
    static FakeScreen screen = dotted_screen();
    PageRequest page;
    page.screen = test::fake_source(screen);
    page.x_scale = 1464;
    page.y_scale = 878;
    EXPECT_FALSE(print_screen_region(driver, page));
    EXPECT_EQ(driver.status, STATUS_OUT_OF_PAPER);
    EXPECT_EQ(bytes.size(), 512u);  // the block flushed during band 1
    EXPECT_FALSE(close_printer(driver, true));
    EXPECT_EQ(bytes.size(), 2u + 1 + 3 + 942 + 1);  // band 1 whole, no graphics end; page end

    // A port still busy after the time-out cannot be opened.
    fake_parallel_byte = 0x10;
    driver.busy_timeout = 2;
    EXPECT_FALSE(open_printer(driver, "LPT1", 1));
    EXPECT_EQ(driver.status, STATUS_NOT_READY);
}

TEST(PrinterBandLoopTest, YCursorStepsByTheRecordsUnits) {
    FakeScreen screen(4, 20);
    PrinterDefinition record = test_record('V', 8, 8, 8);
    record.v_units = 216;
    record.v_resolution = 72;
    test::set_strings(record, {"", "", "", "", "<Y>,", "", ""});
    auto result = print_fake(record, screen);  // 3 bands, each 8 × 216 ÷ 72 = 24 units
    std::string text(result.bytes.begin(), result.bytes.end());
    EXPECT_NE(text.find("0,"), std::string::npos);
    EXPECT_NE(text.find("24,"), std::string::npos);
    EXPECT_NE(text.find("48,"), std::string::npos);

    record.raster_mode = 'P';
    result = print_fake(record, screen);  // rows: 216 ÷ 72 = 3 units a row
    text.assign(result.bytes.begin(), result.bytes.end());
    EXPECT_NE(text.find("57,"), std::string::npos);  // the 20th row
}

TEST(PrintGraphicsScreenTest, PortChoiceTwoReplacesTheCaptureFileFromTheWholeScreen) {
    ScratchDir dir;
    test::write_file(dir / "NAVORA.PRN", Bytes(5000, 0x55));
    struct InDirectory {
        std::filesystem::path before = std::filesystem::current_path();
        explicit InDirectory(const std::filesystem::path& path) { std::filesystem::current_path(path); }
        ~InDirectory() { std::filesystem::current_path(before); }
    } in_scratch(dir.path);
    ::setenv("NAVORA_DISPLAY", "headless", 1);
    ::unsetenv("NAVORA_SNAPSHOT");
    ::setenv("NAVORA_ADAPTER", "vga", 1);
    ASSERT_EQ(init_graph(DETECT, 0), GR_OK);
    set_color(1);
    line(0, 0, 639, 0);                     // the top row lit, nothing else
    set_viewport(100, 100, 200, 200, true);  // the printer reads the whole screen all the same
    const std::vector<std::uint8_t> shown = graphics_screen.pixels;

    EXPECT_TRUE(print_graphics_screen({builtin_printer_definition(), 2, false, 15}));
    EXPECT_EQ(graphics_screen.pixels, shown);  // the progress box is gone
    close_graph();

    // Band 1 carries row 0 on its first pin in all 936 columns; the 52 bands
    // below it are blank and two columns long.
    Bytes want = {0x1B, 0x40, 0x0D, 0x1B, 0x33, 0x18, 0x1B, 0x4C, 0xA8, 0x03};
    want.insert(want.end(), 936, 0x80);
    want.insert(want.end(), {0x0D, 0x0A});
    for (int band = 1; band < 53; ++band) want.insert(want.end(), {0x1B, 0x4C, 0x02, 0x00, 0x00, 0x00, 0x0D, 0x0A});
    want.insert(want.end(), {0x1B, 0x32, 0x0C});
    EXPECT_EQ(test::read_file(dir / "NAVORA.PRN"), want);
}

}  // namespace
}  // namespace navora
