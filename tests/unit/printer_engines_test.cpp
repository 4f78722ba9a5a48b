// The raster engines byte for byte on small screens: pin columns with their
// trimmed right ends, padding and partial bytes, landscape, rows with their
// column counts, planes, dither levels, colour passes and the PostScript image.
#include <gtest/gtest.h>

#include "print/printer_driver.h"
#include "print/raster_page.h"
#include "unit/printer_fixture.h"

namespace navora {
namespace {

using test::bytes_of;
using test::FakeScreen;
using test::joined;
using test::print_fake;
using test::test_record;

using Bytes = std::vector<std::uint8_t>;

const Bytes CR = {0x0D};

TEST(ColumnsEngineTest, BlankScreenWithTheBuiltInRecordSendsTwoColumnBands) {
    FakeScreen screen(640, 480);
    PrinterDefinition record = builtin_printer_definition();
    auto result = print_fake(record, screen, 1464, 878);
    EXPECT_TRUE(result.printed);
    Bytes expected = {0x1B, 0x40, 0x0D, 0x1B, 0x33, 0x18};
    for (int band = 0; band < 53; ++band) {
        Bytes one = {0x1B, 0x4C, 0x02, 0x00, 0x00, 0x00, 0x0D, 0x0A};
        expected.insert(expected.end(), one.begin(), one.end());
    }
    Bytes tail = {0x1B, 0x32, 0x0C};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(result.bytes, expected);
}

TEST(ColumnsEngineTest, PortraitBandsEndAfterTheirLastDot) {
    FakeScreen screen(6, 10);
    screen.at(1, 0) = 1;
    screen.at(2, 9) = 3;
    auto result = print_fake(test_record('V', 8, 8, 8), screen);
    EXPECT_TRUE(result.printed);
    // Band 1 (rows 0..7) ends one column after the dot at x 1; band 2 holds
    // rows 8 and 9 only, its other pins clear.
    EXPECT_EQ(result.bytes, joined({bytes_of("O"), CR, bytes_of("GS3|"), {0x00, 0x80, 0x00}, bytes_of("eS4|"),
                                    {0x00, 0x00, 0x40, 0x00}, bytes_of("eEPK")}));
}

TEST(ColumnsEngineTest, LandscapeRunsUpTheScreenFromTheBottom) {
    FakeScreen screen(6, 10);
    screen.at(1, 0) = 1;
    screen.at(2, 9) = 3;
    auto result = print_fake(test_record('V', 8, 8, 8), screen, 1000, 1000, 1);
    // One band of pins over columns 0..7 (6 and 7 beyond the screen), dots from
    // row 9 up to row 0.
    EXPECT_EQ(result.bytes, joined({bytes_of("O"), CR, bytes_of("GS10|"), {0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0x40},
                                    bytes_of("eEPK")}));

    FakeScreen lower(6, 10);
    lower.at(1, 5) = 2;
    result = print_fake(test_record('V', 8, 8, 8), lower, 1000, 1000, 1);
    // The line stops one row above the first dot: rows 9 down to 4.
    EXPECT_EQ(result.bytes, joined({bytes_of("O"), CR, bytes_of("GS6|"), {0, 0, 0, 0, 0x40, 0}, bytes_of("eEPK")}));
    const raster::Picture picture(test::fake_source(lower), 0, 0, 5, 9);
    EXPECT_EQ(raster::trim_top(picture, 0, 5), 4);
}

TEST(ColumnsEngineTest, DataBytesPaddingAndPartialBytesPerColumn) {
    struct Case {
        const char* what;
        int bits, band, head;
        Bytes column;  // of the single dotted column
    };
    const Case cases[] = {
        {"24 pins of 24: three data bytes", 8, 24, 24, {0x20, 0x00, 0x00}},
        {"24 pins of a 32-pin head: one padding byte", 8, 24, 32, {0x20, 0x00, 0x00, 0x00}},
        {"6 dots a byte: the last byte partial", 6, 8, 8, {0x08, 0x00}},
        {"head smaller than the band: no padding", 8, 16, 8, {0x20, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeScreen screen(1, 3);
        screen.at(0, 2) = 9;
        auto result = print_fake(test_record('V', c.bits, c.band, c.head), screen);
        std::string count = std::to_string(c.column.size());
        EXPECT_EQ(result.bytes, joined({bytes_of("O"), CR, bytes_of("GS" + count + "|"), c.column, bytes_of("eEPK")}));
    }
}

TEST(ColumnsEngineTest, ScalingSamplesTheRoundedScreenPixel) {
    // Twice as many dots as pixels across and down: each pixel becomes 2 × 2 dots.
    FakeScreen screen(2, 4);
    screen.at(1, 1) = 5;
    auto result = print_fake(test_record('V', 8, 8, 8), screen, 2000, 2000);
    // Rows 0..6 (py 0..6 sample screen rows 0,1,1,2,2,3,3); columns 0..2
    // (px 1 and 2 sample screen column 1, rounding half up). The dot of pixel
    // (1, 1) covers py 1 and 2 at px 1 and 2.
    EXPECT_EQ(result.bytes, joined({bytes_of("O"), CR, bytes_of("GS3|"), {0x00, 0x60, 0x60}, bytes_of("eEPK")}));
}

TEST(RowsEngineTest, ModeLetterDecidesShorteningAndColumnCount) {
    FakeScreen screen(20, 2);
    screen.at(3, 0) = 1;
    screen.at(10, 0) = 1;
    screen.at(19, 1) = 1;
    struct Case {
        char mode;
        int band;
        const char* row0;  // band start of row 0
        Bytes data0;
        const char* row1;
    };
    const Case cases[] = {
        {'P', 1, "2,16", {0x10, 0x20}, "3,24"},              // shortened, C in dots
        {'p', 1, "2,2", {0x10, 0x20}, "3,3"},                // lower case: C in bytes
        {'F', 1, "3,24", {0x10, 0x20, 0x00}, "3,24"},        // upper-case F is never shortened
        {'f', 1, "2,2", {0x10, 0x20}, "3,3"},
        {'H', 2, "2,4", {0x10, 0x20}, "3,6"},                // C times the band height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        PrinterDefinition record = test_record(c.mode, 8, c.band, c.band);
        test::set_strings(record, {"O", "K", "G", "E", "S<W>,<C>|", "e", "P"});
        auto result = print_fake(record, screen);
        EXPECT_TRUE(result.printed);
        EXPECT_EQ(result.bytes,
                  joined({bytes_of(std::string("OGS") + c.row0 + "|"), c.data0,
                          bytes_of(std::string("eS") + c.row1 + "|"), {0x00, 0x00, 0x10}, bytes_of("eEPK")}));
    }
}

TEST(RowsEngineTest, LandscapeRowsRunOverScreenColumnsFromTheBottom) {
    FakeScreen screen(2, 10);
    screen.at(0, 9) = 1;
    screen.at(1, 3) = 1;
    auto result = print_fake(test_record('P', 8, 1, 1), screen, 1000, 1000, 1);
    // Each line runs from row 9 up to one row above its column's first dot:
    // column 0 (dot at row 9) rows 9 and 8, column 1 (dot at row 3) rows 9 to 2.
    EXPECT_EQ(result.bytes, joined({bytes_of("OGS1|"), {0x80}, bytes_of("eS1|"), {0x02}, bytes_of("eEPK")}));
}

TEST(PlanesEngineTest, EachPlaneTakesOneBitOfTheColour) {
    FakeScreen screen(8, 1);
    for (int x = 0; x < 8; ++x) screen.at(x, 0) = x + 8 * (x == 7);  // colour 15 at the end
    PrinterDefinition record = test_record('C', 8, 1, 1);
    test::set_strings(record, {"O", "K", "G", "E", "S<W>,<B>|", "e", "P"});
    auto result = print_fake(record, screen);
    EXPECT_EQ(result.bytes, joined({bytes_of("OGS1,4|"), {0x55}, bytes_of("S1,4|"), {0x33}, bytes_of("S1,4|"),
                                    {0x0F}, bytes_of("S1,4|"), {0x01}, bytes_of("eEPK")}));
}

TEST(LevelsEngineTest, PlaneCodesDitherRowsAndBandEndEveryFourthRow) {
    FakeScreen screen(8, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 8; ++x) screen.at(x, y) = 7;  // level 1 in plane 0 only
    }
    PrinterDefinition record = test_record('Q', 8, 1, 1);
    test::set_strings(record, {"O", "K", "G", "E", "<QB>", "e", "P"});
    auto result = print_fake(record, screen, 1000, 1000, 1);  // always portrait
    const std::uint8_t plane0[5] = {0x11, 0x00, 0x44, 0x00, 0x11};
    Bytes expected = bytes_of("OG");
    for (int row = 0; row < 5; ++row) {
        for (int plane = 0; plane < 4; ++plane) {
            expected.push_back(static_cast<std::uint8_t>('0' + row % 4 + 4 * plane));
            expected.push_back(plane == 0 ? plane0[row] : 0x00);
        }
        if (row == 3) expected.push_back('e');
    }
    Bytes tail = bytes_of("EPK");
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(result.bytes, expected);
}

TEST(ColourPassesEngineTest, FourRibbonsWithTheirPatterns) {
    FakeScreen screen(8, 1);
    for (int x = 0; x < 8; ++x) screen.at(x, 0) = 3;  // checkered yellow, solid cyan
    PrinterDefinition record = test_record('D', 8, 8, 16);  // no padding in this mode
    record.or_mask = 0x02;                                 // shows which bytes pass the transform
    // W and the column count are those of the pin bands: 8 columns of a 16-pin head.
    test::set_strings(record, {"O", "K", "G", "E", "S<W>,<C>|", "e", "P"});
    auto result = print_fake(record, screen);
    // Only pin 0 has a screen row; the pins below it stay clear even in the
    // black pass, where colour 0 is solid.
    const Bytes checker = {0x82, 0x02, 0x82, 0x02, 0x82, 0x02, 0x82, 0x02};
    const Bytes none(8, 0x02);
    const Bytes solid(8, 0x82);
    const Bytes end_pass = {0x0D | 0x02};
    EXPECT_EQ(result.bytes,
              joined({bytes_of("O"), CR, bytes_of("G"), {0x1B, 'r', 4}, bytes_of("S16,8|"), checker, end_pass,
                      {0x1B, 'r', 1}, bytes_of("S16,8|"), none, end_pass, {0x1B, 'r', 2}, bytes_of("S16,8|"), solid,
                      end_pass, {0x1B, 'r', 0}, bytes_of("S16,8|"), none, end_pass, bytes_of("eEPK")}));
}

// The data of a print with the readable test strings, band by band and pass
// by pass: after "G", each pass is the band start "S<W>|" and its W data
// bytes; the colour passes put ESC 'r' and the ribbon before it and a
// carriage return after it; every band ends with "e".
std::vector<std::vector<Bytes>> passes_of(const Bytes& sent, int passes) {
    std::vector<std::vector<Bytes>> bands;
    std::size_t at = 0;
    while (at < sent.size() && sent[at] != 'G') ++at;
    ++at;
    while (at < sent.size() && sent[at] == (passes == 4 ? 0x1B : 'S')) {
        std::vector<Bytes> band;
        for (int pass = 0; pass < passes; ++pass) {
            if (passes == 4) at += 3;
            EXPECT_EQ(sent.at(at), 'S');
            std::size_t bytes = 0;
            for (++at; sent.at(at) != '|'; ++at) bytes = bytes * 10 + static_cast<std::size_t>(sent[at] - '0');
            ++at;
            band.emplace_back(sent.begin() + static_cast<std::ptrdiff_t>(at), sent.begin() + static_cast<std::ptrdiff_t>(at + bytes));
            at += bytes;
            if (passes == 4) {
                EXPECT_EQ(sent.at(at++), 0x0D);
            }
        }
        EXPECT_EQ(sent.at(at++), 'e');
        bands.push_back(band);
    }
    return bands;
}

// The screen pixel of printer dot p: the dot's place scaled back, rounded half up.
int pixel_of_dot(int p, int scale) { return (2 * p * 1000 + scale) / (2 * scale); }

FakeScreen speckled(int width, int height, std::initializer_list<int> colours) {
    FakeScreen screen(width, height);
    const std::vector<int> palette(colours);
    unsigned state = 12345;
    for (int& pixel : screen.pixels) {
        state = state * 1103515245u + 12345u;
        pixel = palette[(state >> 16) % palette.size()];
    }
    return screen;
}

// The pin engines read eight pixels a word where pins lie on neighbouring
// pixels or the columns follow each other; every column must still be the
// dots of the pixels under its own pins, whatever path made it.
TEST(ColumnsEngineTest, EveryColumnHasTheDotsOfItsOwnPixels) {
    struct Case {
        const char* what;
        int pins, bits, x_scale, y_scale, orientation;
    };
    const Case cases[] = {
        {"portrait, a pixel a dot", 8, 8, 1000, 1000, 0},
        {"portrait, 24 pins", 24, 8, 1000, 1000, 0},
        {"portrait, every other column", 8, 8, 500, 1000, 0},
        {"portrait, a head ten times finer: the pins of a byte on one row", 8, 4, 500, 10000, 0},
        {"landscape, pins on neighbouring columns", 8, 8, 1000, 1000, 1},
        {"landscape, two pins a column", 24, 8, 2000, 1000, 1},
        {"turned the other way, pins leftwards", 8, 8, 1000, 1000, 2},
    };
    const FakeScreen screen = speckled(61, 37, {0, 0, 1, 4, 9, 15});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = print_fake(test_record('V', c.bits, c.pins, c.pins), screen, c.x_scale, c.y_scale, c.orientation);
        const auto bytes_a_column = static_cast<std::size_t>((c.pins + c.bits - 1) / c.bits);
        const std::vector<std::vector<Bytes>> bands = passes_of(result.bytes, 1);
        ASSERT_FALSE(bands.empty());
        const int last_px = ((screen.width - 1) * c.x_scale + 500) / 1000;  // the printer column of the last pixel
        for (int b = 0; b < static_cast<int>(bands.size()); ++b) {
            const Bytes& band = bands[static_cast<std::size_t>(b)][0];
            for (std::size_t i = 0; i < band.size() / bytes_a_column; ++i) {
                Bytes expected(bytes_a_column, 0);
                const int dot = static_cast<int>(i);
                for (int j = 0; j < c.pins; ++j) {
                    const int pin = b * c.pins + j;
                    int x = 0, y = 0;
                    if (c.orientation == 0) {
                        x = pixel_of_dot(dot, c.x_scale), y = pixel_of_dot(pin, c.y_scale);
                    } else if (c.orientation == 1) {
                        x = pixel_of_dot(pin, c.x_scale), y = screen.height - 1 - dot;
                    } else {  // bands from the right, lines downwards
                        x = last_px - pin < 0 ? screen.width : pixel_of_dot(last_px - pin, c.x_scale), y = dot;
                    }
                    if (x < screen.width && y < screen.height && x >= 0 && screen.get(x, y) != 0)
                        expected[static_cast<std::size_t>(j / c.bits)] |= static_cast<std::uint8_t>(1 << (c.bits - 1 - j % c.bits));
                }
                const Bytes made(band.begin() + static_cast<std::ptrdiff_t>(i * bytes_a_column),
                                 band.begin() + static_cast<std::ptrdiff_t>((i + 1) * bytes_a_column));
                ASSERT_EQ(made, expected) << "band " << b << ", column " << i;
            }
        }
    }
}

// The colour passes likewise: yellow (colour 3) is a checker in the yellow
// pass and solid in the cyan pass, colour 0 is solid in the black pass, and a
// pin beyond the screen prints nothing. The checker's phase is the dot's place
// on the printer line.
TEST(ColourPassesEngineTest, EveryColumnHasThePatternsOfItsOwnPixels) {
    const FakeScreen screen = speckled(37, 21, {0, 3, 3});
    auto pattern = [](int pass, int colour, int phase) -> std::uint8_t {
        if (colour == 3 && pass == 0) return phase % 2 == 0 ? 0xAA : 0x55;
        if (colour == 3 && pass == 2) return 0xFF;
        if (colour == 0 && pass == 3) return 0xFF;
        return 0;
    };
    for (int orientation : {0, 1}) {
        SCOPED_TRACE(orientation == 0 ? "portrait" : "landscape: pins on neighbouring columns");
        auto result = print_fake(test_record('D', 8, 8, 8), screen, 1000, 1000, orientation);
        const std::vector<std::vector<Bytes>> bands = passes_of(result.bytes, 4);
        const int pins_across = orientation == 0 ? screen.height : screen.width;
        const int dots = orientation == 0 ? screen.width : screen.height;
        ASSERT_EQ(bands.size(), static_cast<std::size_t>((pins_across + 7) / 8));
        for (int b = 0; b < static_cast<int>(bands.size()); ++b) {
            for (int pass = 0; pass < 4; ++pass) {
                const Bytes& data = bands[static_cast<std::size_t>(b)][static_cast<std::size_t>(pass)];
                ASSERT_EQ(data.size(), static_cast<std::size_t>(dots));
                for (int i = 0; i < dots; ++i) {
                    // Landscape lines run up from the bottom row.
                    const int line_dot = orientation == 0 ? i : screen.height - 1 - i;
                    std::uint8_t expected = 0;
                    for (int j = 0; j < 8 && b * 8 + j < pins_across; ++j) {
                        const int colour = orientation == 0 ? screen.get(i, b * 8 + j) : screen.get(b * 8 + j, line_dot);
                        expected |= static_cast<std::uint8_t>(pattern(pass, colour, line_dot % 8) & (0x80 >> j));
                    }
                    ASSERT_EQ(data[static_cast<std::size_t>(i)], expected) << "band " << b << ", pass " << pass << ", dot " << i;
                }
            }
        }
    }
}

std::string header_line(const char* name, int value) {
    char line[40];
    std::snprintf(line, sizeof line, "%s%4d  def\r\n", name, value);
    return line;
}

TEST(PostScriptEngineTest, HeaderAndOneBitPerDotRowsWhateverTheBitsPerByte) {
    FakeScreen screen(10, 2);
    screen.at(0, 0) = 1;
    screen.at(9, 0) = 1;
    screen.at(4, 1) = 1;
    PrinterDefinition record = test_record('S', 6, 1, 1);
    record.or_mask = 0x80;  // the hex text never passes the transform
    auto result = print_fake(record, screen);
    ASSERT_TRUE(result.printed);
    std::string text(result.bytes.begin(), result.bytes.end());
    std::string expected = "OG% Navora screen image: one bit per dot, rows top down\r\n";
    expected += header_line("/wid  ", 10) + header_line("/hgt  ", 2) + header_line("/bpx  ", 1) +
                header_line("/arot ", 0) + header_line("/xofs ", 0) + header_line("/yofs ", 0) +
                header_line("/xres ", 100) + header_line("/yres ", 100) + header_line("/xorg ", 36) +
                header_line("/yorg ", 756) + header_line("/xcsr ", 0) + header_line("/ycsr ", 0);
    expected +=
        "/xunits {  72 mul xres div } def\r\n/yunits { -72 mul yres div } def\r\nxorg xcsr xunits add\r\n"
        "yorg ycsr yunits add\r\ntranslate\r\narot rotate\r\nxofs xunits yofs yunits\r\ntranslate\r\n"
        "/len wid 7 add 8 idiv def\r\n/buf len string def\r\nwid hgt bpx [1 0 0 -1 0 0]\r\n"
        "{ currentfile buf readhexstring pop }\r\nimage\r\n";
    // Rows of (10 + 7) / 8 = 2 bytes, dots as 0 bits.
    expected += "S2|7FBFeS2|F7FFeEPK";
    EXPECT_EQ(text, expected);
}

TEST(PostScriptEngineTest, LandscapeIsTurnedByTheHeader) {
    FakeScreen screen(10, 2);
    struct Case {
        int orientation;
        int rotation, x_offset, y_offset;
    };
    for (const Case& c : {Case{1, -90, 0, -2}, Case{2, 90, -10, 0}}) {
        SCOPED_TRACE(c.orientation);
        auto result = print_fake(test_record('S', 8, 1, 1), screen, 1000, 1000, c.orientation);
        std::string text(result.bytes.begin(), result.bytes.end());
        EXPECT_NE(text.find(header_line("/wid  ", 10)), std::string::npos);
        EXPECT_NE(text.find(header_line("/arot ", c.rotation)), std::string::npos);
        EXPECT_NE(text.find(header_line("/xofs ", c.x_offset)), std::string::npos);
        EXPECT_NE(text.find(header_line("/yofs ", c.y_offset)), std::string::npos);
        EXPECT_NE(text.find("S2|FFFFeS2|FFFFeE"), std::string::npos);  // rows stay portrait
    }
}

}  // namespace
}  // namespace navora
