// Printing as a user prints: the built program, headless, its first parallel
// port pointed at a file. The printer data are decoded back into dots and
// compared with the screen the program showed (its snapshot), sampled the way
// the driver samples it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "slide_builder.h"
#include "support/png_image.h"
#include "support/test_support.h"

namespace navora::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using tools::SlideBuilder;

// Computes a * b / c rounded half up, with the product in long so that scaled sizes can't overflow
// int. For non-negative arguments, (639, 1464, 1000) gives 935496 / 1000 = 935 remainder 496, and
// since 992 < 1000 the result stays 935.
int mul_div_round(int a, int b, int c) {
    long product = static_cast<long>(a) * b;
    long quotient = product / c;
    if (2 * (product % c) >= c) ++quotient;
    return static_cast<int>(quotient);
}

// Printer dots, set or clear.
struct Dots {
    int width = 0;
    int height = 0;
    // One byte per dot, row by row, 1 for set; a new grid is all clear.
    std::vector<std::uint8_t> on;
    Dots(int w, int h) : width(w), height(h), on(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0) {}
    // at() checks no bounds. set() does, and its ASSERT fails the test but returns only from set.
    bool at(int x, int y) const { return on[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] != 0; }
    void set(int x, int y) {
        ASSERT_TRUE(x >= 0 && y >= 0 && x < width && y < height) << x << "," << y;
        on[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = 1;
    }
};

// The dots the driver makes of a screen: dot (px, py) is the pixel it samples.
Dots expected_dots(const IndexedImage& screen, int x_scale, int y_scale) {
    // Each side is the last pixel's scaled position plus one, with scales in thousandths. At 1464
    // by 878, 639 rounds to 935 and 479 to 421, so a 640 by 480 screen gives 936 by 422.
    Dots dots(mul_div_round(screen.width - 1, x_scale, 1000) + 1, mul_div_round(screen.height - 1, y_scale, 1000) + 1);
    for (int py = 0; py < dots.height; ++py) {
        // Each dot scales back to its nearest pixel, so some pixels feed two dots: at x_scale
        // 1464, dots 1 and 2 both sample pixel 1.
        int sy = mul_div_round(py, 1000, y_scale);
        for (int px = 0; px < dots.width; ++px) {
            int sx = mul_div_round(px, 1000, x_scale);
            // Any non-zero colour index counts as ink, and a sample past the screen's edge leaves
            // the dot clear.
            if (sx < screen.width && sy < screen.height && screen.at(sx, sy) != 0) dots.set(px, py);
        }
    }
    return dots;
}

// Where two grids differ, and how often.
std::string differences(const Dots& got, const Dots& want) {
    // An empty result means equal; a size mismatch is reported alone, before any dot is compared.
    if (got.width != want.width || got.height != want.height) {
        return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + " for " +
               std::to_string(want.width) + "x" + std::to_string(want.height);
    }
    long count = 0;
    std::string first;
    for (int y = 0; y < got.height; ++y) {
        for (int x = 0; x < got.width; ++x) {
            if (got.at(x, y) == want.at(x, y)) continue;
            if (count++ == 0) first = " first at " + std::to_string(x) + "," + std::to_string(y);
        }
    }
    return count == 0 ? std::string() : std::to_string(count) + " dots differ" + first;
}

// The 8-pin stream of the built-in record: ESC @, CR, ESC 3 24, bands of
// ESC L n columns CR LF, ESC 2, FF. Gives each band's column bytes.
std::optional<std::vector<Bytes>> column_bands(const Bytes& s) {
    // A stream too short to hold both the fixed head and the fixed tail, or not starting and
    // ending with them, is rejected.
    const Bytes head = {0x1B, 0x40, 0x0D, 0x1B, 0x33, 0x18};
    const Bytes tail = {0x1B, 0x32, 0x0C};
    if (s.size() < head.size() + tail.size() || !std::equal(head.begin(), head.end(), s.begin()) ||
        !std::equal(tail.begin(), tail.end(), s.end() - 3)) {
        return std::nullopt;
    }
    std::vector<Bytes> bands;
    std::size_t at = head.size();
    // Each band is ESC L, a two-byte little-endian column count n, n column bytes, then CR LF; the
    // blank page's bands have n = 2.
    while (at + 4 <= s.size() - tail.size()) {
        if (s[at] != 0x1B || s[at + 1] != 0x4C) return std::nullopt;
        std::size_t n = s[at + 2] | (s[at + 3] << 8);
        at += 4;
        // The count must leave room for its columns and the CR LF before the tail; a band
        // overrunning the tail makes the whole stream invalid.
        if (at + n + 2 > s.size() - tail.size() || s[at + n] != 0x0D || s[at + n + 1] != 0x0A) return std::nullopt;
        bands.emplace_back(s.begin() + static_cast<long>(at), s.begin() + static_cast<long>(at + n));
        at += n + 2;
    }
    // Leftover bytes too few for a band header also reject the stream; with nothing between head
    // and tail, the result is an empty list.
    if (at != s.size() - tail.size()) return std::nullopt;
    return bands;
}

// Portrait: band b holds printer rows 8b..8b+7, byte i is printer column i.
// Landscape: band b holds printer columns 8b..8b+7, byte i is printer row
// (last row - i): the lines run up the screen.
Dots decode_columns(const std::vector<Bytes>& bands, int width, int height, bool landscape) {
    Dots dots(width, height);
    for (std::size_t b = 0; b < bands.size(); ++b) {
        for (std::size_t i = 0; i < bands[b].size(); ++i) {
            for (int pin = 0; pin < 8; ++pin) {
                // Pin 0 is the top bit, 0x80, so it gives the lowest row or column number of the
                // band.
                if (!(bands[b][i] & (0x80 >> pin))) continue;
                int band_dot = static_cast<int>(b) * 8 + pin;
                if (landscape) {
                    // Byte 0 lands on the last row: with height 829, byte i goes to row 828 - i.
                    // set() fails the test if a band has more bytes than the page has rows.
                    dots.set(band_dot, height - 1 - static_cast<int>(i));
                } else {
                    dots.set(static_cast<int>(i), band_dot);
                }
            }
        }
    }
    return dots;
}

struct PrintRun {
    RunResult run;
    Bytes printed;                      // what reached the port
    std::optional<IndexedImage> shown;  // the screen when the program last waited
    // The first snapshot by file name, while shown is the last; both are set together, or neither
    // when the run left no snapshot.
    std::optional<IndexedImage> first_shown;
};

PrintRun run_printing(const std::vector<std::string>& args, const ScratchDir& dir,
                      std::map<std::string, std::string> env = {}) {
    fs::path snapshots = dir / "snapshots";
    // Snapshots from an earlier run in the same directory are removed, so first and last refer to
    // this run only.
    fs::remove_all(snapshots);
    fs::create_directory(snapshots);
    env["NAVORA_LPT1"] = (dir / "lpt1.prn").string();
    env["NAVORA_SNAPSHOT"] = snapshots.string();
    RunOptions options;
    options.cwd = dir.path;
    options.env = env;
    PrintRun result;
    result.run = run_navora(args, options);
    result.printed = read_file(dir / "lpt1.prn");
    std::vector<fs::path> pngs;
    for (const auto& entry : fs::directory_iterator(snapshots)) {
        if (entry.path().extension() == ".png") pngs.push_back(entry.path());
    }
    std::sort(pngs.begin(), pngs.end());
    if (!pngs.empty()) {
        result.first_shown = read_indexed_png(pngs.front());
        result.shown = read_indexed_png(pngs.back());
    }
    return result;
}

// A slide of the VGA screen's size with lines, a filled shape and colours.
Bytes busy_slide() {
    SlideBuilder b;
    // 639 by 479 gives the slide the extent of a 640 by 480 screen, the size the checks below
    // expect.
    b.high_x = 639;
    b.high_y = 479;
    b.colour(1).vector(0, 0, 639, 479).vector(0, 479, 639, 0);
    b.colour(4).fill({{100, 100}, {300, 120}, {200, 400}}, tools::FillStyle::Counted);
    // Forty rays from the centre, with x from 10 to 595 in steps of 15, run alternately down to y
    // 470 and up to y 5, in colours cycling 1 to 15.
    for (int i = 0; i < 40; ++i) b.colour(1 + i % 15).vector(320, 240, 10 + i * 15, i % 2 ? 470 : 5);
    // Lines on the last column and the last row put ink where the sampled grid's rounding has to
    // reach the final pixel.
    b.colour(7).vector(639, 0, 639, 479).vector(0, 479, 639, 479);
    b.end();
    return b.bytes();
}

// Only the end marker: a slide that draws nothing.
Bytes blank_slide() {
    SlideBuilder b;
    b.high_x = 639;
    b.high_y = 479;
    b.end();
    return b.bytes();
}

TEST(PrintTest, BuiltInRecordPrintsTheScreenAtTheWorkedScale) {
    ScratchDir dir;
    write_file(dir / "BUSY.SLD", busy_slide());
    // BUSY, the shipped HOUSE.SLD from the build directory, and the first real sample when samples
    // are present.
    std::vector<fs::path> slides = {dir / "BUSY.SLD", fs::path(NAVORA_BUILD_DIR) / "samples" / "HOUSE.SLD"};
    auto real = sample_files(".sld");
    if (!real.empty()) slides.push_back(real.front());
    for (const fs::path& slide : slides) {
        SCOPED_TRACE(slide.string());
        PrintRun print = run_printing({"o", slide.string()}, dir);
        ASSERT_EQ(print.run.status, 0) << print.run.err;
        ASSERT_TRUE(print.shown);
        ASSERT_EQ(print.shown->width, 640);
        // The progress box leaves nothing behind.
        EXPECT_EQ(print.first_shown->pixels, print.shown->pixels);
        auto bands = column_bands(print.printed);
        ASSERT_TRUE(bands) << "not the stream of the built-in record";
        // 53 bands carry 53 × 8 = 424 rows, the fewest that hold the 422 rows the scale gives.
        ASSERT_EQ(bands->size(), 53u);
        Dots want = expected_dots(*print.shown, 1464, 878);  // 936 × 422 dots
        ASSERT_EQ(want.width, 936);
        ASSERT_EQ(want.height, 422);
        // The dots are decoded into all 424 band rows, then copied into the 422-row grid; any dot
        // in the two spare rows fails the test.
        Dots got = decode_columns(*bands, 936, 53 * 8, false);
        Dots cut(936, 422);
        for (int y = 0; y < 53 * 8; ++y) {
            for (int x = 0; x < 936; ++x) {
                if (!got.at(x, y)) continue;
                ASSERT_LT(y, 422) << "a dot below the screen";
                cut.set(x, y);
            }
        }
        EXPECT_EQ(differences(cut, want), "");
    }
}

TEST(PrintTest, BlankScreenSendsTwoColumnBands) {
    ScratchDir dir;
    write_file(dir / "BLANK.SLD", blank_slide());
    PrintRun print = run_printing({"o", "BLANK"}, dir);
    ASSERT_EQ(print.run.status, 0) << print.run.err;
    // The whole stream is fixed: even an empty screen sends all 53 bands, each of two zero
    // columns.
    Bytes want = {0x1B, 0x40, 0x0D, 0x1B, 0x33, 0x18};
    for (int band = 0; band < 53; ++band) want.insert(want.end(), {0x1B, 0x4C, 0x02, 0x00, 0x00, 0x00, 0x0D, 0x0A});
    want.insert(want.end(), {0x1B, 0x32, 0x0C});
    EXPECT_EQ(print.printed, want);
}

TEST(PrintTest, LandscapeTurnsThePage) {
    ScratchDir dir;
    write_file(dir / "BUSY.SLD", busy_slide());
    PrintRun print = run_printing({"or", "BUSY"}, dir);
    ASSERT_EQ(print.run.status, 0) << print.run.err;
    ASSERT_TRUE(print.shown);
    auto bands = column_bands(print.printed);
    ASSERT_TRUE(bands);
    // x_scale 1037 and y_scale 1728: 664 printer columns in 83 bands, 829 rows.
    Dots want = expected_dots(*print.shown, 1037, 1728);
    ASSERT_EQ(want.width, 664);
    ASSERT_EQ(want.height, 829);
    ASSERT_EQ(bands->size(), 83u);
    // Band b holds page columns 8b to 8b + 7, so 83 bands give 664 columns, the same as the width
    // the scale gives.
    Dots got = decode_columns(*bands, 83 * 8, 829, true);
    Dots cut(664, 829);
    for (int y = 0; y < 829; ++y) {
        for (int x = 0; x < 83 * 8; ++x) {
            if (!got.at(x, y)) continue;
            ASSERT_LT(x, 664) << "a dot right of the screen";
            cut.set(x, y);
        }
    }
    EXPECT_EQ(differences(cut, want), "");
}

TEST(PrintTest, EscDuringPrintingEndsThePageAfterTheBand) {
    ScratchDir dir;
    write_file(dir / "BUSY.SLD", busy_slide());
    // "*" at the end of the show prints; Esc is already waiting when the first band is done.
    PrintRun print = run_printing({"s", "BUSY"}, dir, {{"NAVORA_KEYS", "* !Esc"}});
    ASSERT_EQ(print.run.status, 0) << print.run.err;
    auto bands = column_bands(print.printed);
    ASSERT_TRUE(bands) << "graphics end and page end follow the abort";
    // Exactly one band reaches the port, yet the stream still parses with its tail.
    EXPECT_EQ(bands->size(), 1u);

    // Another key is taken and lost: the page is printed whole.
    print = run_printing({"s", "BUSY"}, dir, {{"NAVORA_KEYS", "* !x"}});
    ASSERT_EQ(print.run.status, 0) << print.run.err;
    bands = column_bands(print.printed);
    ASSERT_TRUE(bands);
    EXPECT_EQ(bands->size(), 53u);
}

TEST(PrintTest, PortsThatCannotBeOpenedOrWrittenAreReported) {
    ScratchDir dir;
    write_file(dir / "BUSY.SLD", busy_slide());
    RunOptions options;
    options.cwd = dir.path;
    // A port file inside a directory that doesn't exist can't be opened, and the run ends with
    // status 1.
    options.env = {{"NAVORA_LPT1", (dir / "no" / "such" / "dir").string()}};
    RunResult run = run_navora({"o", "BUSY"}, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Error: Can't open printer port."), std::string::npos) << run.err;

    // A full disk: the page ends early, and the program says so.
    options.env = {{"NAVORA_LPT1", "/dev/full"}};
    run = run_navora({"o", "BUSY"}, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Error: Can't write file: LPT1."), std::string::npos) << run.err;

    // The second port is checked only on hosts that have no /dev/lp1.
    if (!fs::exists("/dev/lp1")) {
        options.env = {{"NAVORA_LPT2", ""}};
        run = run_navora({"o2", "BUSY"}, options);  // LPT2: no device here
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("Error: Can't open printer port."), std::string::npos) << run.err;
    }
}

// ---- the whole-screen dump at the end of a flip ----------------------------------------

Bytes one_entry_library(const Bytes& slide) {
    // A 32-byte header holds the signature text without its closing NUL, padded with zeros.
    Bytes lib(32, 0);
    const char signature[] = "AutoCAD Slide Library 1.0\r\n\x1a";
    std::memcpy(lib.data(), signature, sizeof signature - 1);
    // Each directory entry is 36 bytes: a 32-byte name field, then the slide's offset as four
    // little-endian bytes.
    Bytes entry(36, 0);
    std::memcpy(entry.data(), "BUSY", 4);
    // The slide follows the header, its entry and a second, all-zero entry: 32 + 2 × 36 = 104.
    std::uint32_t offset = 32 + 2 * 36;
    for (int i = 0; i < 4; ++i) entry[static_cast<std::size_t>(32 + i)] = static_cast<std::uint8_t>(offset >> (8 * i));
    lib.insert(lib.end(), entry.begin(), entry.end());
    lib.insert(lib.end(), 36, 0);
    lib.insert(lib.end(), slide.begin(), slide.end());
    return lib;
}

// The dump as the screen demands it: strips of rows, one byte per column.
Bytes expected_dump(const IndexedImage& screen) {
    // w and h are the last column and row, 639 and 479 on a 640 by 480 screen.
    int w = screen.width - 1;
    int h = screen.height - 1;
    // Strip height follows screen height: 200 rows give 4, 350 give 6, 480 give 8, more give 16.
    // Density follows width: 640 gives 4, 720 gives 6 (719 is neither over 720 nor at most 640),
    // and wider gives 7.
    int strip = h <= 200 ? 4 : h <= 350 ? 6 : h <= 480 ? 8 : 16;
    std::uint8_t density = w > 720 ? 7 : w <= 640 ? 4 : 6;
    static const int six_rows[8] = {0, 1, 2, 2, 3, 4, 5, 5};  // six rows over eight pins
    // Rows past the bottom count as clear, since the last strip can run past it: on a 350-row
    // screen the strip at row 348 reads rows 348 to 353.
    auto dot = [&](int x, int y) { return y < screen.height && screen.at(x, y) != 0; };
    Bytes out;
    // Strips start every `strip` rows while y < h, so a 480-row screen gives ceil(479 / 8) = 60
    // strips, as the VGA case expects.
    for (int y = 0; y < h; y += strip) {
        // The column count sent is w, so the last column, x = w, is never sent.
        out.insert(out.end(), {0x1B, '1', 0x1B, '*', density, static_cast<std::uint8_t>(w & 0xFF),
                               static_cast<std::uint8_t>(w >> 8)});
        for (int x = 0; x < w; ++x) {
            unsigned byte = 0;
            for (int pin = 0; pin < 8; ++pin) {
                bool on = false;
                // Four rows drive only the even pins, one row each.
                if (strip == 4) on = pin % 2 == 0 && dot(x, y + pin / 2);
                // Six rows over eight pins: rows 2 and 5 each drive two pins.
                if (strip == 6) on = dot(x, y + six_rows[pin]);
                if (strip == 8) on = dot(x, y + pin);
                // Sixteen rows pair up, and a pin fires only when both rows of its pair are set.
                if (strip == 16) on = dot(x, y + 2 * pin) && dot(x, y + 2 * pin + 1);
                if (on) byte |= 0x80u >> pin;
            }
            out.push_back(static_cast<std::uint8_t>(byte));
        }
        out.push_back(0x0A);
    }
    // After the last strip's LF come FF, then ESC 2.
    out.insert(out.end(), {0x0C, 0x1B, '2'});
    return out;
}

TEST(PrintTest, FlipDumpsTheScreenInStripsForEachAdapter) {
    ScratchDir dir;
    write_file(dir / "BUSY.SLB", one_entry_library(busy_slide()));
    struct Case {
        const char* adapter;
        const char* option;
        int width, height, strips;
        std::uint8_t density;
    };
    const Case cases[] = {
        {"vga", "fp", 640, 480, 60, 4},        {"ega", "fp", 640, 350, 59, 4},
        {"cga", "fp", 640, 200, 50, 4},        {"hercules", "fp", 720, 348, 58, 6},
        {"8514", "fph", 1024, 768, 48, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapter);
        // NAVORA_ADAPTER picks the emulated screen, whose size the snapshot must then have.
        PrintRun print = run_printing({c.option, "BUSY"}, dir, {{"NAVORA_ADAPTER", c.adapter}, {"NAVORA_KEYS", "Enter"}});
        ASSERT_EQ(print.run.status, 0) << print.run.err;
        ASSERT_TRUE(print.shown);
        ASSERT_EQ(print.shown->width, c.width);
        ASSERT_EQ(print.shown->height, c.height);
        int w = c.width - 1;
        ASSERT_GT(print.printed.size(), 7u);
        EXPECT_EQ(Bytes(print.printed.begin(), print.printed.begin() + 7),
                  (Bytes{0x1B, '1', 0x1B, '*', c.density, static_cast<std::uint8_t>(w & 0xFF),
                         static_cast<std::uint8_t>(w >> 8)}));
        // Each strip is 7 header bytes, w columns and an LF, and the tail adds 3: VGA gives 60 ×
        // (7 + 639 + 1) + 3 = 38823 bytes.
        EXPECT_EQ(print.printed.size(), static_cast<std::size_t>(c.strips) * (7 + w + 1) + 3);
        EXPECT_TRUE(print.printed == expected_dump(*print.shown));
    }
}

// ---- the PostScript record, rendered by ghostscript --------------------------------------

bool have_ghostscript() { return std::system("command -v gs >/dev/null 2>&1") == 0; }

// A copy of the program whose saved defaults hold the shipped record `name`,
// as Save Settings would leave it.
fs::path program_with_printer(const ScratchDir& dir, const std::string& name) {
    // NAVORA.PDL is read as 444-byte records, each starting with its NUL-ended name; when names
    // repeat, the last match wins.
    Bytes printers = read_file(fs::path(NAVORA_BUILD_DIR) / "NAVORA.PDL");
    std::optional<Bytes> record;
    for (std::size_t at = 0; at + 444 <= printers.size(); at += 444) {
        if (std::string(reinterpret_cast<const char*>(&printers[at])) == name) {
            record = Bytes(printers.begin() + static_cast<long>(at), printers.begin() + static_cast<long>(at + 444));
        }
    }
    EXPECT_TRUE(record) << name;
    Bytes program = read_file(NAVORA_EXE);
    // The search includes the marker's NUL, eight bytes in all, and the record is copied 40 bytes
    // past the marker's start.
    const char marker[] = "SelfMod";
    auto block = std::search(program.begin(), program.end(), marker, marker + sizeof marker);
    EXPECT_NE(block, program.end());
    // If the record or the marker is missing, the EXPECTs above have already failed the test, and
    // the empty path tells the caller to stop.
    if (!record || block == program.end()) return {};
    std::copy(record->begin(), record->end(), block + 40);
    fs::path copy = dir / "navora";
    write_file(copy, program);
    fs::permissions(copy, fs::perms::owner_all);
    return copy;
}

// A 1-bit PBM (P4) read into dots; comment lines in the header are skipped.
std::optional<Dots> read_pbm(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string words[3];
    for (std::string& word : words) {
        while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
        in >> word;
    }
    int width = std::atoi(words[1].c_str());
    int height = std::atoi(words[2].c_str());
    if (words[0] != "P4" || width <= 0 || height <= 0) return std::nullopt;
    in.get();
    Dots dots(width, height);
    // Rows are padded to whole bytes, so 2550 dots take 319; the leftmost dot is the top bit, and
    // a set bit is black.
    std::size_t stride = static_cast<std::size_t>(width + 7) / 8;
    std::vector<char> row(stride);
    for (int y = 0; y < height; ++y) {
        // A short file gives nullopt rather than a partial grid.
        if (!in.read(row.data(), static_cast<std::streamsize>(stride))) return std::nullopt;
        for (int x = 0; x < width; ++x) {
            if (static_cast<unsigned char>(row[static_cast<std::size_t>(x / 8)]) & (0x80 >> (x % 8))) dots.set(x, y);
        }
    }
    return dots;
}

TEST(PrintTest, PostScriptRecordRendersTheScreenInGhostscript) {
    if (!have_ghostscript()) GTEST_SKIP() << "ghostscript is not installed";
    ScratchDir dir;
    write_file(dir / "BUSY.SLD", busy_slide());
    fs::path program = program_with_printer(dir, "PostScript 300 dpi");
    ASSERT_FALSE(program.empty());
    for (bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        fs::remove_all(dir / "snapshots");
        fs::create_directory(dir / "snapshots");
        // The shell line runs the copy headless from the scratch directory and renders page.ps
        // only if the program succeeded; any failure makes the result non-zero.
        std::string command = "cd '" + dir.path.string() + "' && NAVORA_DISPLAY=headless NAVORA_SNAPSHOT=snapshots " +
                              "NAVORA_LPT1=page.ps ./navora " + (landscape ? "or" : "o") +
                              " BUSY >out.txt 2>err.txt && gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pbmraw -r300 " +
                              "-sPAPERSIZE=letter -dFIXEDMEDIA -sOutputFile=page.pbm page.ps";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        auto screen = read_indexed_png(dir / "snapshots" / "0001.png");
        ASSERT_TRUE(screen);
        auto page = read_pbm(dir / "page.pbm");
        ASSERT_TRUE(page);
        ASSERT_EQ(page->width, 2550);  // letter at 300 dpi
        // 300 dpi over 7.8 inches (portrait) or 6.9 inches (landscape): one
        // device pixel per printer dot, the image's corner half an inch in.
        int scale = landscape ? 4321 : 3661;
        Dots want = expected_dots(*screen, scale, scale);
        Dots got(want.width, want.height);
        long outside = 0;
        for (int y = 0; y < page->height; ++y) {
            for (int x = 0; x < page->width; ++x) {
                if (!page->at(x, y)) continue;
                // Portrait: dot (px, py) at (150 + px, 150 + py). Landscape: the
                // screen's left edge at the top, its bottom edge at the left.
                int px = landscape ? y - 150 : x - 150;
                int py = landscape ? want.height - 1 - (x - 150) : y - 150;
                // Every black page pixel outside the image's rectangle is counted, so the page
                // must carry nothing but the image.
                if (px < 0 || py < 0 || px >= want.width || py >= want.height) {
                    ++outside;
                } else {
                    got.set(px, py);
                }
            }
        }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(differences(got, want), "");
    }
}

}  // namespace
}  // namespace navora::test
