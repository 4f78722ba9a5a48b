// The slide text form: every slide comes back byte for byte through its text,
// the text reads as documented, and mistakes in a text name their line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "slide/slide_file.h"
#include "slide/slide_text.h"
#include "slide_builder.h"
#include "support/test_support.h"

namespace navora {
namespace {

using tools::FillStyle;
using tools::SlideBuilder;
namespace fs = std::filesystem;

// On failure, this records a test failure with the error line and returns an empty string, so the
// caller continues with the next check.
std::string text_of(const std::vector<std::uint8_t>& slide) {
    Result<std::string> text = slide_to_text(slide, "T.SLD");
    EXPECT_TRUE(text) << (text ? "" : error_line(text.error()));
    return text ? *text : std::string{};
}

// Slide to text to slide must give identical bytes. On a mismatch, the text is printed to show
// what was lost.
void expect_round_trip(const std::vector<std::uint8_t>& slide, const std::string& what) {
    std::string text = text_of(slide);
    Result<std::vector<std::uint8_t>> back = slide_from_text(text, "T.TXT");
    ASSERT_TRUE(back) << what << ": " << error_line(back.error()) << "\n" << text;
    EXPECT_TRUE(*back == slide) << what << ": the slide did not come back byte for byte\n" << text;
}

// A text that parses gives "no error", so a missing error shows up as a readable mismatch with the
// expected message.
std::string read_error(const std::string& text) {
    Result<std::vector<std::uint8_t>> slide = slide_from_text(text, "T.TXT");
    return slide ? std::string("no error") : error_line(slide.error());
}

// The bytes of each entry of a library: from its offset to the next entry's
// (a 32-byte header, then entries of a 32-byte name and a 4-byte offset).
std::vector<std::vector<std::uint8_t>> library_entries(const std::vector<std::uint8_t>& library) {
    std::vector<std::uint32_t> offsets;
    for (std::size_t at = 32; at + 36 <= library.size() && library[at] != 0; at += 36) {
        // The offset is a little-endian 4-byte value. The top byte is cast to `uint32_t` because a
        // byte of 0x80 or more shifted left by 24 as an `int` would overflow.
        offsets.push_back(library[at + 32] | library[at + 33] << 8 | library[at + 34] << 16 |
                          static_cast<std::uint32_t>(library[at + 35]) << 24);
    }
    std::sort(offsets.begin(), offsets.end());
    std::vector<std::vector<std::uint8_t>> entries;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        std::size_t end = i + 1 < offsets.size() ? offsets[i + 1] : library.size();
        entries.emplace_back(library.begin() + offsets[i], library.begin() + static_cast<long>(end));
    }
    return entries;
}

// Sample slides and three bundled slides round-trip, then every entry of the sample libraries and
// of `DEMO.SLB`. At least three library entries are required. The skip comes after these checks,
// so the bundled slides are always tested.
TEST(SlideTextTest, EverySampleSlideComesBackByteForByte) {
    const fs::path bundled = fs::path(NAVORA_BUILD_DIR) / "samples";
    std::vector<fs::path> slides = test::sample_files(".sld");
    for (const char* name : {"HOUSE.SLD", "STAR.SLD", "PLAN.SLD"}) slides.push_back(bundled / name);
    for (const fs::path& path : slides) expect_round_trip(test::read_file(path), path.filename().string());

    std::vector<fs::path> libraries = test::sample_files(".slb");
    libraries.push_back(bundled / "DEMO.SLB");
    std::size_t entries = 0;
    for (const fs::path& path : libraries) {
        for (const auto& entry : library_entries(test::read_file(path))) {
            expect_round_trip(entry, path.filename().string() + " entry " + std::to_string(++entries));
        }
    }
    EXPECT_GE(entries, 3u);
    if (!test::samples_dir()) GTEST_SKIP() << "only the bundled slides: no real sample slides here";
}

// The header lines `high-x 639`, `high-y 479`, `aspect 1.3333333` and `hardware-fill 2` are the
// builder's defaults, since `s` sets none of them. A blank line separates the header from the
// records. `fill-end` repeats the last vertex with its y negated: (540, 260) becomes 540 −260.
TEST(SlideTextTest, TheTextOfASlideReadsAsDocumented) {
    SlideBuilder s;
    s.colour(7).vector(40, 40, 600, 40).offset_vector(0, 60, 80, -60).common_endpoint(-3, 4);
    s.fill({{100, 260}, {320, 420}, {540, 260}}, FillStyle::Current).end();
    EXPECT_EQ(text_of(s.bytes()),
              "form new\n"
              "level 2\n"
              "byte-order little\n"
              "high-x 639\n"
              "high-y 479\n"
              "aspect 1.3333333\n"
              "hardware-fill 2\n"
              "\n"
              "colour 7\n"
              "vector 40 40 600 40\n"
              "offset-vector 0 60 80 -60\n"
              "common-endpoint -3 4\n"
              "fill-start 4 -2\n"
              "  fill-vertex 100 260\n"
              "  fill-vertex 320 420\n"
              "  fill-vertex 540 260\n"
              "fill-end 540 -260\n"
              "end\n");
}

// Each form gets several variants: bytes after the end, a cut record, bad fills, non-zero unused
// bytes, no end record, and header only. Single header bytes are also overwritten. All must still
// come back byte for byte, so the text must carry whatever does not decode cleanly.
TEST(SlideTextTest, OddSlidesComeBackByteForByte) {
    auto every_kind = [](int level, bool big) {
        SlideBuilder s;
        s.level = level;
        s.big_endian = big;
        s.colour(3).vector(10, 20, 300, 400).offset_vector(-5, -6, 7, 8).common_endpoint(-3, 4);
        s.vector(-32768, 32767, -1281, 0);  // the from x nearest to the kinds' head bytes
        s.fill({{100, 100}, {200, 100}, {150, 180}});
        s.fill({{10, 20}, {30, 20}, {20, 0}}, FillStyle::Current);  // the end record repeats (20, 0)
        s.fill_start(5, 0).fill_record(1, 1).fill_record(2, 2).colour(4);  // ended by another record
        return s;
    };
    struct Case {
        std::string what;
        std::vector<std::uint8_t> slide;
    };
    std::vector<Case> cases;
    for (auto [level, big] : {std::pair{2, false}, std::pair{2, true}, std::pair{1, false}}) {
        std::string form = level == 1 ? "old form" : big ? "new form, big-endian" : "new form";
        cases.push_back({form, every_kind(level, big).end().bytes()});
        cases.push_back({form + ", bytes after the end", every_kind(level, big).end().raw({1, 2, 3}).bytes()});
        cases.push_back({form + ", cut inside a record", every_kind(level, big).raw({0x10, 0x00, 0x20}).bytes()});
        cases.push_back({form + ", a fill of no vertex", every_kind(level, big).fill_start(3, 0).fill_record(1, -1).end().bytes()});
        cases.push_back({form + ", a fill of 11", every_kind(level, big).fill_start(11, 0).fill_record(1, 1).end().bytes()});
        // A fill start and an end record whose unused low bytes are not 0.
        std::vector<std::uint8_t> fill = big ? std::vector<std::uint8_t>{0xFD, 1, 0, 3, 0, 0} : std::vector<std::uint8_t>{1, 0xFD, 3, 0, 0, 0};
        std::vector<std::uint8_t> end = big ? std::vector<std::uint8_t>{0xFC, 9} : std::vector<std::uint8_t>{9, 0xFC};
        cases.push_back({form + ", an unused byte set", every_kind(level, big).raw(fill).raw(end).bytes()});
        cases.push_back({form + ", no end record", every_kind(level, big).bytes()});
        cases.push_back({form + ", header only", every_kind(level, big).header()});
    }
    // This builds a finished little-endian slide of the given level, then overwrites one byte at
    // `at`.
    auto changed = [&](std::size_t at, std::uint8_t value, int level = 2) {
        SlideBuilder s = every_kind(level, false);
        std::vector<std::uint8_t> bytes = s.end().bytes();
        bytes[at] = value;
        return bytes;
    };
    cases.push_back({"type byte", changed(17, 'W')});
    cases.push_back({"identification", changed(3, 'o')});
    cases.push_back({"level 7", changed(18, 7)});
    cases.push_back({"test number 34 00", changed(30, 0)});
    cases.push_back({"test number 00 00", changed(29, 0)});
    cases.push_back({"old filler", changed(33, 5, 1)});
    cases.push_back({"old aspect NaN", changed(30, 0xFF, 1)});
    cases.push_back({"hardware fill", changed(28, 0xAB)});
    // Every case goes through the same slide-to-text-to-slide comparison.
    for (const Case& c : cases) expect_round_trip(c.slide, c.what);
}

// The text may contain `#` comments, blank lines and leading tabs. Header lines not given take
// defaults, so the result must equal a builder slide with only these header values changed.
TEST(SlideTextTest, AHandWrittenTextTakesItsDefaults) {
    Result<std::vector<std::uint8_t>> slide = slide_from_text(
        "# a square\n"
        "form new\n"
        "high-x 100   # a 101 x 51 screen\n"
        "high-y 50\n"
        "colour 1\n"
        "\tvector 0 0 99 0\n"
        "common-endpoint 0 49\n"
        "end\n",
        "SQUARE.TXT");
    ASSERT_TRUE(slide) << error_line(slide.error());
    SlideBuilder expected;
    expected.high_x = 100;
    expected.high_y = 50;
    // With no aspect line, the aspect is high-x / high-y = 100 / 50 = 2. The hardware fill is 0
    // here, unlike the builder's default of 2.
    expected.aspect_ratio = 2;
    expected.hardware_fill = 0;
    expected.colour(1).vector(0, 0, 99, 0).common_endpoint(0, 49).end();
    EXPECT_EQ(*slide, expected.bytes());

    slide = slide_from_text("form old\nhigh-x 319\nhigh-y 199\naspect 1.6\nend\n", "OLD.TXT");
    ASSERT_TRUE(slide);
    SlideHeader header;
    ASSERT_TRUE(decode_slide_header(slide->data(), slide->size(), header));
    EXPECT_EQ(header.level, 1);
    EXPECT_EQ(header.aspect_ratio, 1.6);
    // 36 bytes is the 34-byte old-form header plus the 2-byte end record.
    EXPECT_EQ(slide->size(), 36u);
}

// Each message names the line where the mistake shows, and is wrapped as "Error: Can't read slide
// text: T.TXT: … .". The new form's aspect bound 429.4967295 is 4294967295 / 10⁷, the largest
// value its ×10⁷ whole number can hold.
TEST(SlideTextTest, MistakesNameTheirLine) {
    const std::string head = "form new\nhigh-x 639\nhigh-y 479\n";
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"high-x 1\n", "line 1: the text must begin with the form line (form new, or form old)"},
        {"form sideways\n", "line 1: form is new or old"},
        {"form new\nhigh-x 1\nhigh-x 2\n", "line 3: a second high-x line"},
        {"form new\nhigh-x 40000\n", "line 2: high-x values lie from -32768 to 32767, not 40000"},
        {"form new\nhigh-x 1\nend\n", "line 3: the header needs high-x and high-y"},
        {"form old\nlevel 2\nhigh-x 1\nhigh-y 1\nend\n", "line 5: the old form has level 1"},
        {"form old\nbyte-order big\nhigh-x 1\nhigh-y 1\nend\n", "line 5: the old form is always little-endian"},
        {"form new\naspect 500\nhigh-x 1\nhigh-y 1\nend\n", "line 5: the new form's aspect lies from 0 to 429.4967295"},
        {"form new\ntest-number 12 34\nhigh-x 1\nhigh-y 1\nend\n",
         "line 5: test-number does not agree with byte-order (a first byte of 12 means big)"},
        {head + "colour\n", "line 4: colour takes 1 value"},
        {head + "colour 256\n", "line 4: colour values lie from 0 to 255, not 256"},
        {head + "colour red\n", "line 4: 'red' is not a whole number"},
        {head + "vector 1 2 3\n", "line 4: vector takes 4 values"},
        {head + "vector -5 0 1 1\n", "line 4: a vector's from x cannot be -1280 to -1 (its first word would name another record)"},
        {head + "offset-vector 1 2 3 200\n", "line 4: offset-vector values lie from -128 to 127, not 200"},
        {head + "circle 1 2 3\n", "line 4: 'circle' is neither a header line nor a record"},
        {head + "end\ncircle 1 2 3\n", "line 5: 'circle' is not a record"},
        {head + "vector 1 1 2 2\nhigh-y 5\n", "line 5: header lines come before the records"},
        {head + "fill-vertex 1 1\n", "line 4: fill-vertex outside a fill (fill-start begins one)"},
        {head + "fill-start 11\n", "line 4: a fill has 1 to 10 vertices"},
        {head + "fill-start 2\nend\n", "line 5: a fill needs a vertex"},
        {head + "fill-start 1\nfill-vertex 1 1\nfill-vertex 2 2\n", "line 6: more vertices than fill-start 1 gives"},
        {head + "fill-start 2\nfill-vertex 1 -1\n", "line 5: a fill vertex lies at y 0 or above (a negative y ends the fill)"},
        {head + "fill-start 1\nfill-vertex 1 1\nfill-start 1\n",
         "line 6: the fill before this one took all its vertices: end it with fill-end first"},
        {head + "bytes FC 0\n", "line 4: '0' is not a byte in two hex digits"},
        {head + "end\nvector 1 1 2 2\n", "line 5: records after the end line (what follows the end goes in bytes lines)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_error(c.text), "Error: Can't read slide text: T.TXT: " + c.message + ".") << c.text;
    }
}

TEST(SlideTextTest, BytesTooShortForAHeaderAreADamagedSlide) {
    std::vector<std::uint8_t> slide = SlideBuilder{}.header();
    // 30 bytes is one short of the 31-byte new-form header. `slide_to_text` refuses the slide as
    // damaged instead of writing a partial text.
    slide.resize(30);
    Result<std::string> text = slide_to_text(slide, "CUT.SLD");
    ASSERT_FALSE(text);
    EXPECT_EQ(error_line(text.error()), "Error: Damaged slide file: CUT.SLD.");
}

}  // namespace
}  // namespace navora
