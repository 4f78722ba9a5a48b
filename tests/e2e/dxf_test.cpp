// Slides to DXF through the built program: the exact file of an empty slide in
// both forms, every record kind in every header form, layers, names, questions,
// damaged slides, and ezdxf reading the results.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <cstring>
#include <string>
#include <vector>

#include "convert/slide_writers.h"
#include "e2e/converter_runs.h"
#include "slide/slide_file.h"
#include "slide_builder.h"
#include "support/test_support.h"

namespace navora::test {
namespace {

using tools::FillStyle;
using tools::SlideBuilder;

std::string dos_lines(std::string text) {
    // Puts a CR before every LF, the line end the DXF writer uses.
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The file of a slide without a single LINE, as the format lays it down.
std::string empty_ascii_dxf() {
    // The layer table holds 17 entries, 0 to 16.
    std::string text = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n17\n";
    for (int i = 0; i <= 16; ++i) {
        // Layer 0 has colour 7 and layer 16 has colour 0; each layer in between has its own number
        // as its colour.
        int colour = i == 0 ? 7 : i == 16 ? 0 : i;
        text += "0\nLAYER\n2\n" + std::to_string(i) + "\n70\n0\n62\n" + std::to_string(colour) + "\n6\nCONTINUOUS\n";
    }
    // The one text style with its fixed values, ending in group 4 with an empty value.
    text += "0\nENDTAB\n0\nTABLE\n2\nSTYLE\n70\n1\n0\nSTYLE\n2\nSTANDARD\n70\n0\n40\n0.0\n"
            "41\n1.0\n50\n0.0\n71\n0\n42\n0.2\n3\nTXT\n4\n\n";
    // The entities section is empty, followed straight by EOF.
    text += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
    return dos_lines(text);
}

// Groups as (code, value as text): the two forms must give the same list.
struct Group {
    int code;
    std::string value;
    double real = 0;
    // Equality compares code and text only; real is left out.
    bool operator==(const Group& other) const { return code == other.code && value == other.value; }
};

std::vector<Group> ascii_groups(const std::string& text) {
    std::vector<Group> groups;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        // Every line must end in CR LF. A tail without one fails the test and is dropped.
        EXPECT_NE(end, std::string::npos) << "a line without CR LF at " << start;
        if (end == std::string::npos) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    // Groups are line pairs, so an odd count means a code without its value.
    EXPECT_EQ(lines.size() % 2, 0u);
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        // strtod gives 0 for values that are not numbers; only real groups use the result.
        groups.push_back({std::stoi(lines[i]), lines[i + 1], std::strtod(lines[i + 1].c_str(), nullptr)});
    }
    return groups;
}

// Binary groups; reals are kept as numbers, their text is the ASCII form's
// where the writer gives fixed texts.
std::vector<Group> binary_groups(const std::vector<std::uint8_t>& bytes) {
    // The 21 characters of the literal plus its terminating zero are the 22 bytes compared below.
    static const char sentinel[] = "AutoCAD Binary DXF\r\n\x1a";
    std::vector<Group> groups;
    EXPECT_GE(bytes.size(), 22u);
    EXPECT_EQ(std::memcmp(bytes.data(), sentinel, 22), 0);
    std::size_t at = 22;
    while (at < bytes.size()) {
        // Each group code is one byte.
        int code = bytes[at++];
        Group group{code, {}};
        // Codes below 10 hold zero-terminated text, codes 10 to 59 an 8-byte real, and any other
        // code a 2-byte integer.
        if (code < 10) {
            while (at < bytes.size() && bytes[at] != 0) group.value += static_cast<char>(bytes[at++]);
            EXPECT_LT(at, bytes.size()) << "a text without its zero byte";
            ++at;
        } else if (code < 60) {
            EXPECT_LE(at + 8, bytes.size());
            std::uint64_t bits = 0;
            // The eight bytes are put together from the last byte to the first, so the real is
            // read as little-endian.
            for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[at + static_cast<std::size_t>(i)];
            std::memcpy(&group.real, &bits, 8);
            at += 8;
        } else {
            EXPECT_LE(at + 2, bytes.size());
            // Read as signed 16 bits and turned into decimal text so it equals the ASCII form's
            // value. For example, bytes FF FF give "-1".
            group.value = std::to_string(static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8)));
            at += 2;
        }
        groups.push_back(group);
    }
    return groups;
}

struct Line {
    int layer;
    double x1, y1, x2, y2;
    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& l) {
    return out << "layer " << l.layer << " (" << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2 << ")";
}

// Takes the five groups after each LINE: layer, start x and y, end x and y. The layer comes from
// the group's text and the coordinates from their reals.
std::vector<Line> lines_of(const std::vector<Group>& groups) {
    std::vector<Line> lines;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].code != 0 || groups[i].value != "LINE") continue;
        EXPECT_LE(i + 6, groups.size());
        Line l{std::stoi(groups[i + 1].value), groups[i + 2].real, groups[i + 3].real, groups[i + 4].real,
               groups[i + 5].real};
        std::vector<int> codes;
        for (std::size_t k = 1; k <= 5; ++k) codes.push_back(groups[i + k].code);
        // The five groups must have codes 8, 10, 20, 11 and 21, in that order.
        EXPECT_EQ(codes, (std::vector<int>{8, 10, 20, 11, 21}));
        lines.push_back(l);
    }
    return lines;
}

// Uses the last place the label appears. Returns the rest of that line, including its leading
// space, for example " 56".
std::string counter_value(const std::string& out, const std::string& label) {
    std::size_t at = out.rfind(label);
    if (at == std::string::npos) return "(no counter)";
    std::string rest = out.substr(at + label.size());
    return rest.substr(0, rest.find('\n'));
}

TEST(DxfFileTest, EmptySlideGivesTheTablesAndAnEmptyEntitySection) {
    // A slide with only its end record.
    Converted ascii = convert("C", SlideBuilder{}.end(), ".DXF");
    ASSERT_EQ(ascii.run.status, 0) << ascii.run.err;
    EXPECT_EQ(ascii.text(), empty_ascii_dxf());
    // The counter stands at 56 for a file with no LINE. Later tests expect it to grow by one for
    // each LINE.
    EXPECT_EQ(counter_value(ascii.run.out, "Lines written:"), " 56");

    Converted binary = convert("CB", SlideBuilder{}.end(), ".DXF");
    ASSERT_EQ(binary.run.status, 0) << binary.run.err;
    ASSERT_TRUE(binary.output);
    // 22 sentinel bytes, group code 0, then SECTION with its zero byte: 31 bytes in all.
    const std::string start("AutoCAD Binary DXF\r\n\x1a\0\0SECTION\0", 31);
    EXPECT_EQ(binary.text().substr(0, start.size()), start);
    EXPECT_EQ(counter_value(binary.run.out, "Lines written:"), " 56");

    // The same groups in the same order; the fixed reals of the style table.
    std::vector<Group> a = ascii_groups(ascii.text());
    std::vector<Group> b = binary_groups(*binary.output);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].code, b[i].code) << i;
        // Real groups are compared as numbers, because the binary form keeps no text for them.
        if (a[i].code >= 10 && a[i].code < 60) {
            EXPECT_EQ(a[i].real, b[i].real) << "group " << a[i].code;
        } else {
            EXPECT_EQ(a[i].value, b[i].value) << "group " << a[i].code;
        }
    }
}

// The forms a slide can take: the records are the same calls in each.
struct Form {
    const char* name;
    int level;
    bool big_endian;
};
// The same records in each form: new little-endian, new big-endian and old.
constexpr Form FORMS[] = {{"new", 2, false}, {"new big-endian", 2, true}, {"old", 1, false}};

using Records = std::function<void(SlideBuilder&)>;

// A screen 1500 × 1000 pixels with the aspect 1: each pixel is 1.5 times as
// high as it is wide, so every y is multiplied by the y factor 1.5.
SlideBuilder slide_in(const Form& form, const Records& records) {
    SlideBuilder s;
    s.level = form.level;
    s.big_endian = form.big_endian;
    s.high_x = 1500;
    s.high_y = 1000;
    s.aspect_ratio = 1.0;
    // The records are added before end(), so each case's calls come just ahead of the end record.
    records(s);
    s.end();
    return s;
}

struct LineCase {
    const char* what;
    Records records;
    // Each expected y is the slide's y × 1.5, not yet truncated.
    std::vector<Line> expected;  // y already × the y factor 1.5, not truncated
};

std::vector<LineCase> line_cases() {
    std::vector<LineCase> cases;
    // y 3 and 5 become 4.5 and 7.5.
    cases.push_back({"y factor 1.5", [](SlideBuilder& s) { s.vector(10, 3, 20, 5); }, {{0, 10, 4.5, 20, 7.5}}});
    // Negative coordinates scale the same way: −3 gives −4.5.
    cases.push_back({"negative products", [](SlideBuilder& s) { s.vector(7, -3, 0, -1); }, {{0, 7, -4.5, 0, -1.5}}});
    cases.push_back({"offset and common-endpoint vectors start from the last point",
                     [](SlideBuilder& s) {
                         s.vector(100, 100, 200, 200).offset_vector(-5, -6, 7, 8).common_endpoint(3, -4);
                         s.common_endpoint(1, 1);
                     },
                     {{0, 100, 150, 200, 300}, {0, 95, 141, 107, 162}, {0, 95, 141, 98, 135}, {0, 98, 135, 99, 136.5}}});
    for (FillStyle style : {FillStyle::Counted, FillStyle::Current}) {
        cases.push_back({style == FillStyle::Counted ? "triangle fill, counted" : "triangle fill, as current CAD writes it",
                         [style](SlideBuilder& s) {
                             // The offset vector after the fill still starts from (40, 40): (41,
                             // 42) and (43, 44) scale to y 63 and 66.
                             s.vector(40, 40, 50, 50).fill({{0, 0}, {10, 0}, {4, 6}}, style).offset_vector(1, 2, 3, 4);
                         },
                         {{0, 40, 60, 50, 75}, {0, 0, 0, 10, 0}, {0, 10, 0, 4, 9}, {0, 4, 9, 0, 0}, {0, 41, 63, 43, 66}}});
    }
    cases.push_back({"ten-vertex fill",
                     [](SlideBuilder& s) {
                         // Ten vertices give ten edges, the tenth closing from (9, 3) back to the
                         // origin.
                         s.fill({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 2}});
                     },
                     {{0, 0, 0, 1, 0}, {0, 1, 0, 2, 0}, {0, 2, 0, 3, 0}, {0, 3, 0, 4, 0}, {0, 4, 0, 5, 0},
                      {0, 5, 0, 6, 0}, {0, 6, 0, 7, 0}, {0, 7, 0, 8, 0}, {0, 8, 0, 9, 3}, {0, 9, 3, 0, 0}}});
    // Colour and layer pairs. Every pair fits layer = colour mod 16, with 0 becoming 16.
    static const std::pair<int, int> colour_layers[] = {{0, 16}, {16, 16}, {32, 16}, {17, 1},
                                                        {7, 7},  {15, 15}, {255, 15}, {1, 1}};
    // The first vector comes before any colour record and goes to layer 0.
    std::vector<Line> by_layer = {{0, 1, 0, 1, 0}};  // before any colour: layer 0
    // Each vector stands at x = colour, from y 0 to 2, and 2 × 1.5 gives the end y of 3.
    for (auto [colour, layer] : colour_layers) by_layer.push_back({layer, double(colour), 0, double(colour), 3});
    cases.push_back({"colours reduced into layers 1 to 16",
                     [](SlideBuilder& s) {
                         s.vector(1, 0, 1, 0);
                         for (auto [colour, layer] : colour_layers) s.colour(colour).vector(colour, 0, colour, 2);
                     },
                     by_layer});
    return cases;
}

TEST(DxfFileTest, EveryRecordKindInEveryFormGivesTheSameLines) {
    for (const LineCase& c : line_cases()) {
        std::string ascii_of_first_form;
        for (const Form& form : FORMS) {
            SCOPED_TRACE(std::string(c.what) + ", " + form.name + " form");
            SlideBuilder slide = slide_in(form, c.records);

            Converted ascii = convert("C", slide, ".DXF");
            ASSERT_EQ(ascii.run.status, 0) << ascii.run.err;
            std::vector<Line> truncated = c.expected;
            for (Line& l : truncated) {
                // The ASCII form truncates y toward zero: 4.5 gives 4, −4.5 gives −4, and 136.5
                // gives 136. The binary form keeps the exact reals.
                l.y1 = std::trunc(l.y1);
                l.y2 = std::trunc(l.y2);
            }
            EXPECT_EQ(lines_of(ascii_groups(ascii.text())), truncated);
            // 56 plus one for each LINE.
            EXPECT_EQ(counter_value(ascii.run.out, "Lines written:"), " " + std::to_string(56 + c.expected.size()));
            if (ascii_of_first_form.empty()) ascii_of_first_form = ascii.text();
            // Every form must give the same ASCII text as the first one.
            EXPECT_EQ(ascii.text(), ascii_of_first_form);  // byte for byte

            Converted binary = convert("CB", slide, ".DXF");
            ASSERT_EQ(binary.run.status, 0) << binary.run.err;
            ASSERT_TRUE(binary.output);
            EXPECT_EQ(lines_of(binary_groups(*binary.output)), c.expected);
        }
    }
}

TEST(DxfFileTest, AsciiLineGroupsAreTheExactText) {
    // Colour 3 puts the line on layer 3; y 4.5 and 7.5 are written as 4 and 7.
    SlideBuilder s = slide_in(FORMS[0], [](SlideBuilder& b) { b.colour(3).vector(10, 3, 20, 5); });
    Converted ascii = convert("C", s, ".DXF");
    // The LINE is followed straight by ENDSEC, so it is the last entity.
    EXPECT_NE(ascii.text().find("0\r\nLINE\r\n8\r\n3\r\n10\r\n10\r\n20\r\n4\r\n11\r\n20\r\n21\r\n7\r\n0\r\nENDSEC\r\n"),
              std::string::npos);
}

// Outputs of many blocks are written by a second thread while the next block
// is made: every line still comes once and in the slide's order, in both forms,
// and the slide's end tail follows the last.
TEST(DxfFileTest, ALongOutputHasEveryLineInOrder) {
    SlideBuilder slide;
    slide.high_x = 4095;
    slide.high_y = 3071;
    // A y factor of 4095 / (3071 × 4095 / 3071) = 1 leaves every y unchanged.
    slide.aspect_ratio = 4095.0 / 3071.0;  // square pixels: coordinates pass unchanged
    std::vector<Line> expected;
    unsigned state = 7;
    for (int i = 0; i < 60000; ++i) {
        // The colour changes every 997 vectors and cycles through 1 to 15. Those colours map to
        // layers of the same number.
        if (i % 997 == 0) slide.colour(1 + i / 997 % 15);
        // A fixed linear congruential sequence gives the same 60000 vectors on every run.
        state = state * 1103515245u + 12345u;
        int x = static_cast<int>(state >> 8) % 4000, y = static_cast<int>(state >> 12) % 3000;
        slide.vector(x, y, x + 9, y + 5);
        expected.push_back({1 + i / 997 % 15, double(x), double(y), double(x + 9), double(y + 5)});
    }
    slide.end();
    Converted ascii = convert("C", slide, ".DXF");
    ASSERT_EQ(ascii.run.status, 0) << ascii.run.err;
    // More than a megabyte makes sure the output spans many blocks.
    EXPECT_GT(ascii.output->size(), 1000000u);
    EXPECT_EQ(lines_of(ascii_groups(ascii.text())), expected);
    EXPECT_TRUE(ascii.text().ends_with("0\r\nENDSEC\r\n0\r\nEOF\r\n"));
    Converted binary = convert("CB", slide, ".DXF");
    ASSERT_EQ(binary.run.status, 0) << binary.run.err;
    EXPECT_EQ(lines_of(binary_groups(*binary.output)), expected);
}

// A write that fails (a full disk) while a long output is written block by
// block by the second thread ends the conversion as failed. (A short output
// fails when its file is closed, which the operation checks.)
TEST(ConverterErrorTest, AFailedWriteEndsALongConversion) {
    SlideBuilder slide;
    slide.colour(1);
    // 100000 vectors give a long output, so the failure comes while blocks are being written.
    for (int i = 0; i < 100000; ++i) slide.vector(i % 600, i % 400, 5, 7);
    const std::vector<std::uint8_t> bytes = slide.end().bytes();
    const char* kinds[] = {"ASCII DXF", "binary DXF", "HPGL with Pen Order and End Point"};
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kinds[kind]);
        // fmemopen takes a non-const buffer, so the const is cast away; the stream is only read.
        std::FILE* in = fmemopen(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), "rb");
        // Every write to /dev/full fails as if the disk were full.
        std::FILE* full = std::fopen("/dev/full", "wb");
        ASSERT_TRUE(in && full);
        ConvertEnd end;
        {
            OutputBlock out;
            out.file = full;
            Progress progress;
            // Kinds 0 and 1 are ASCII and binary DXF. Kind 2 is HPGL with both options on.
            end = kind < 2 ? convert_to_dxf(in, out, kind == 1, progress) : convert_to_hpgl(in, out, true, true, progress);
        }
        EXPECT_EQ(end, ConvertEnd::WriteFailed);
        std::fclose(in);
        std::fclose(full);
    }
}

TEST(DxfOperationTest, OutputIsNamedAfterTheWholeSlideNameInTheCurrentDirectory) {
    ScratchDir dir;
    fs::create_directories(dir / "slides");
    fs::create_directories(dir / "work");
    SlideBuilder{}.vector(1, 2, 3, 4).end().write((dir / "slides" / "DOOR.SLD").string());
    SlideBuilder{}.vector(1, 2, 3, 4).end().write((dir / "slides" / "AVeryLongSlideName.sld").string());
    // The slide directory is given as a DOS path: a drive letter and backslashes.
    std::string slides = "C:" + (dir / "slides").string();
    for (char& c : slides) c = c == '/' ? '\\' : c;

    RunResult door = run_navora({"c", slides + "\\DOOR.SLD"}, in_dir(dir / "work"));
    EXPECT_EQ(door.status, 0) << door.err;
    // A lower-case option and a name without extension, longer than eight characters.
    RunResult long_name = run_navora({"hte", slides + "\\averylongslidename"}, in_dir(dir / "work"));
    EXPECT_EQ(long_name.status, 0) << long_name.err;
    // Both outputs go into the working directory, upper-cased, with the full name kept.
    EXPECT_EQ(directory_names(dir / "work"), (std::vector<std::string>{"AVERYLONGSLIDENAME.PLT", "DOOR.DXF"}));
}

TEST(DxfOperationTest, AnExistingOutputIsOverwrittenOnlyAfterYes) {
    struct Case {
        const char* option;
        const char* extension;
        const char* answer;
        int status;
        bool replaced;
    };
    // n or N ends with status 2 and keeps the file; Y or y replaces it with status 0. No answer at
    // all also gives status 2.
    const Case cases[] = {{"C", ".DXF", "n", 2, false}, {"CB", ".DXF", "Y", 0, true}, {"H", ".PLT", "N", 2, false},
                          {"H", ".PLT", "y", 0, true},   {"C", ".DXF", "", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " answered '" + c.answer + "'");
        ScratchDir dir;
        SlideBuilder{}.vector(1, 2, 3, 4).end().write((dir / "S.SLD").string());
        write_text(dir / ("S" + std::string(c.extension)), "keep me");
        RunResult run = run_navora({c.option, "s"}, in_dir(dir.path, std::string(c.answer)));
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.out.find("OK to overwrite file: S" + std::string(c.extension) + " (Y/N)? "), std::string::npos);
        std::vector<std::uint8_t> now = read_file(dir / ("S" + std::string(c.extension)));
        // The file still reads "keep me" exactly when no answer allowed it to be replaced.
        EXPECT_EQ(std::string(now.begin(), now.end()) == "keep me", !c.replaced);
    }
}

// Slides that cannot be read to their end record end every converter with an
// error, and no output is left behind that looks complete.
TEST(ConverterErrorTest, DamagedSlidesLeaveNoOutput) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> slide;
    };
    std::vector<Case> cases;
    std::vector<std::uint8_t> whole = SlideBuilder{}.colour(2).vector(1, 2, 3, 4).vector(5, 6, 7, 8).end().bytes();
    // Dropping the last two bytes removes the end record.
    cases.push_back({"no end record", std::vector<std::uint8_t>(whole.begin(), whole.end() - 2)});
    cases.push_back({"cut inside a vector", std::vector<std::uint8_t>(whole.begin(), whole.end() - 5)});
    // The first 25 bytes stop inside the header.
    cases.push_back({"cut inside the header", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 25)});
    // A fill start with count 0 is refused as damage.
    cases.push_back({"fill count 0", SlideBuilder{}.vector(1, 2, 3, 4).fill_start(0, -1).fill_record(0, -1).end().bytes()});
    SlideBuilder eleven;
    eleven.fill_start(11, -1);
    // A fill start of 11 followed by 12 fill records.
    for (int i = 0; i < 12; ++i) eleven.fill_record(i, i);
    cases.push_back({"fill count 11", eleven.end().bytes()});
    SlideBuilder long_slide;  // an output of many blocks, cut short near the end
    for (int i = 0; i < 100000; ++i) long_slide.vector(i % 600, i % 400, 5, 7);
    // bytes() without end() gives a long slide with no end record.
    cases.push_back({"a long slide without its end record", long_slide.bytes()});
    SlideBuilder big;
    big.big_endian = true;
    cases.push_back({"big-endian, cut inside a fill", [&] {
                         auto b = big.vector(1, 2, 3, 4).fill({{1, 1}, {5, 1}, {3, 3}}).bytes();
                         // Cutting 9 bytes, with no end record added, stops the slide inside the
                         // fill.
                         return std::vector<std::uint8_t>(b.begin(), b.end() - 9);
                     }()});
    const std::pair<const char*, const char*> options[] = {{"C", ".DXF"}, {"CB", ".DXF"}, {"H", ".PLT"}, {"HTE", ".PLT"}};
    for (const Case& c : cases) {
        for (auto [option, extension] : options) {
            SCOPED_TRACE(std::string(c.what) + ", option " + option);
            Converted result = convert_bytes(option, c.slide, extension);
            EXPECT_EQ(result.run.status, 1);
            EXPECT_NE(result.run.err.find("Error: Damaged slide file: SLIDE.SLD"), std::string::npos) << result.run.err;
            // No output file is left for any converter.
            EXPECT_FALSE(result.output) << "a damaged slide left " << extension;
            // Only the slide itself is left in the directory.
            EXPECT_EQ(result.files, (std::vector<std::string>{"SLIDE.SLD"}));
        }
    }
}

// Yes to the overwrite question, then a damaged slide: the old output stays.
TEST(ConverterErrorTest, ADamagedSlideKeepsTheOutputItWouldReplace) {
    std::vector<std::uint8_t> whole = SlideBuilder{}.vector(1, 2, 3, 4).end().bytes();
    for (auto [option, output] : {std::pair{"C", "SLIDE.DXF"}, std::pair{"H", "SLIDE.PLT"}}) {
        SCOPED_TRACE(option);
        ScratchDir dir;
        // The slide is cut before its end record.
        test::write_file(dir / "SLIDE.SLD", std::vector<std::uint8_t>(whole.begin(), whole.end() - 2));
        test::write_text(dir / output, "old output");
        auto run = test::run_navora({option, "slide"}, {.cwd = dir.path, .input = "y"});
        EXPECT_EQ(run.status, 1);
        // The old output's 10 bytes are still there after the failed conversion.
        EXPECT_EQ(test::read_file(dir / output).size(), 10u);
        // The temporary output is removed after both the failed and the successful conversion.
        EXPECT_FALSE(fs::exists(dir / "NAVORA.$$1"));

        test::write_file(dir / "SLIDE.SLD", whole);
        run = test::run_navora({option, "slide"}, {.cwd = dir.path, .input = "y"});
        EXPECT_EQ(run.status, 0) << run.err;
        // With a whole slide, the same yes replaces the old output.
        EXPECT_GT(test::read_file(dir / output).size(), 10u);
        EXPECT_FALSE(fs::exists(dir / "NAVORA.$$1"));
    }
}

TEST(ConverterErrorTest, ArgumentsAndMissingFiles) {
    ScratchDir dir;
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"C"}, "Error: Incorrect number of arguments."},
        {{"H", "A", "B"}, "Error: Incorrect number of arguments."},
        {{"+", "A", "B"}, "Error: Incorrect number of arguments."},
        {{"c", "nothing"}, "Error: Can't open slide file: NOTHING.SLD."},
        {{"h", "nothing.xyz"}, "Error: Can't open slide file: NOTHING.SLD."},
        {{"-", "nothing"}, "Error: Can't open slide file: NOTHING.SLD."},
    };
    for (const Case& c : cases) {
        RunResult run = run_navora(c.args, in_dir(dir.path));
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
    // No failing run leaves any file behind.
    EXPECT_TRUE(directory_names(dir.path).empty());
}

TEST(ConverterErrorTest, AnOutputThatCannotBeCreatedIsReported) {
    ScratchDir dir;
    SlideBuilder{}.end().write((dir / "S.SLD").string());
    // A directory in the output's place makes creating the file fail even after the overwrite
    // question is answered Y.
    fs::create_directories(dir / "S.DXF");  // a directory stands where the file would go
    fs::create_directories(dir / "S.PLT");
    RunResult dxf = run_navora({"C", "S"}, in_dir(dir.path, std::string("Y")));
    EXPECT_EQ(dxf.status, 1);
    EXPECT_NE(dxf.err.find("Error: Can't open .DXF file: S.DXF."), std::string::npos) << dxf.err;
    RunResult plot = run_navora({"H", "S"}, in_dir(dir.path, std::string("Y")));
    EXPECT_EQ(plot.status, 1);
    EXPECT_NE(plot.err.find("Error: Can't open plot file: S.PLT."), std::string::npos) << plot.err;
}

// ---- ezdxf reads what the writer wrote ----

// For each file: its LINE count and its layers as name:colour (without the
// "Defpoints" layer that ezdxf adds to every drawing it loads), then on a
// line of its own the box of the LINEs (left bottom right top, or "none").
std::vector<std::string> read_with_ezdxf(const std::string& python, const std::vector<fs::path>& files) {
    // The script prints two lines per file: the LINE count with the layers, then the box.
    std::string command = python + " -c \"import sys, ezdxf\n"
                                   "for name in sys.argv[1:]:\n"
                                   "    doc = ezdxf.readfile(name)\n"
                                   "    layers = [f'{l.dxf.name}:{l.dxf.color}' for l in doc.layers if l.dxf.name != 'Defpoints']\n"
                                   "    lines = doc.modelspace().query('LINE')\n"
                                   "    print(len(lines), ','.join(layers))\n"
                                   "    xs = [v for l in lines for v in (l.dxf.start.x, l.dxf.end.x)]\n"
                                   "    ys = [v for l in lines for v in (l.dxf.start.y, l.dxf.end.y)]\n"
                                   "    print(' '.join(repr(v) for v in (min(xs), min(ys), max(xs), max(ys))) if xs else 'none')\"";
    // Each path is passed as its own shell argument in single quotes.
    for (const fs::path& file : files) command += " '" + file.string() + "'";
    Shell run = shell(command);
    EXPECT_EQ(run.status, 0) << run.out;
    std::vector<std::string> results;
    std::size_t start = 0;
    // A final newline adds no empty result, because start then equals the output's size.
    while (start < run.out.size()) {
        std::size_t end = run.out.find('\n', start);
        if (end == std::string::npos) end = run.out.size();
        results.push_back(run.out.substr(start, end - start));
        start = end + 1;
    }
    return results;
}

long slide_lines(const std::vector<std::uint8_t>& bytes) {
    // A copy is made because fmemopen needs a writable buffer.
    std::vector<std::uint8_t> copy = bytes;
    std::FILE* stream = fmemopen(copy.data(), copy.size(), "rb");
    SlideFile slide;
    long lines = 0;
    // A slide that cannot be opened counts 0 lines.
    if (open_slide(slide, stream)) {
        SlideRecord record;
        while (read_slide_record(slide, record) == SlideRead::Record) {
            // A fill counts one line per vertex, its edges including the closing one. Colour
            // records count none, and every other record counts one.
            if (record.kind == RecordKind::SolidFill) lines += record.vertex_count;
            else if (record.kind != RecordKind::Colour) lines += 1;
        }
    }
    std::fclose(stream);
    return lines;
}

TEST(DxfClientTest, EzdxfReadsBothFormsOfGeneratedAndRealSlidesInTheirProportions) {
    std::string python = python_with_ezdxf();
    if (python.empty()) GTEST_SKIP() << "ezdxf is not installed";
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> slides;
    slides.push_back({"mixed", tools::mixed_slide(3000).bytes()});
    slides.push_back({"big-endian", [] {
                          SlideBuilder s;
                          s.big_endian = true;
                          s.colour(5).vector(1, 2, 3, 4).fill({{1, 1}, {9, 1}, {5, 5}}).common_endpoint(3, 3);
                          return s.end().bytes();
                      }()});
    slides.push_back({"CGA circle", cga_circle()});
    for (const auto& path : sample_files(".sld")) slides.push_back({path.filename().string(), read_file(path)});

    std::string layers;
    // The expected layers are "0:7,1:1,…,15:15,16:0", matching the written layer table.
    for (int i = 0; i <= 16; ++i) layers += (i ? "," : "") + std::to_string(i) + ":" + std::to_string(i == 0 ? 7 : i == 16 ? 0 : i);
    ScratchDir dir;
    std::vector<fs::path> outputs;
    std::vector<std::string> expected;
    for (std::size_t n = 0; n < slides.size(); ++n) {
        const auto& [name, bytes] = slides[n];
        long lines = slide_lines(bytes);
        for (const char* option : {"C", "CB"}) {
            SCOPED_TRACE(name + ", option " + option);
            // Each slide and option gets its own name, so every DXF stays for ezdxf to read
            // together.
            std::string slide = "S" + std::to_string(n) + option;
            write_file(dir / (slide + ".SLD"), bytes);
            RunResult run = run_navora({option, slide}, in_dir(dir.path));
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(counter_value(run.out, "Lines written:"), " " + std::to_string(56 + lines));
            outputs.push_back(dir / (slide + ".DXF"));
            expected.push_back(std::to_string(lines) + " " + layers);
        }
    }
    std::vector<std::string> read = read_with_ezdxf(python, outputs);
    // Two lines of output for each file read.
    ASSERT_EQ(read.size(), 2 * outputs.size());
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        // Each slide was converted twice, ASCII first, so output i belongs to slide i / 2.
        const auto& [name, bytes] = slides[i / 2];
        SCOPED_TRACE(name + (i % 2 ? ", binary" : ", ASCII"));
        EXPECT_EQ(read[2 * i], expected[i]);

        // The drawing has the proportions of the screen: its box is the slide's
        // box with every y × high x / (high y × aspect), 1 on every real slide.
        Box drawn;
        std::istringstream values(read[2 * i + 1]);
        // "none" does not parse, so it leaves an empty box.
        if (!(values >> drawn.left >> drawn.bottom >> drawn.right >> drawn.top)) drawn = Box{};
        // The expected box comes from the slide itself, with the last argument true for ASCII
        // outputs and false for binary ones.
        Box box = slide_box(bytes, false, i % 2 == 0);
        ASSERT_EQ(drawn.empty(), box.empty()) << read[2 * i + 1];
        if (box.empty()) continue;
        EXPECT_NEAR(drawn.left, box.left, 1e-9);
        EXPECT_NEAR(drawn.right, box.right, 1e-9);
        EXPECT_NEAR(drawn.bottom, box.bottom, 1e-9);
        EXPECT_NEAR(drawn.top, box.top, 1e-9);
        if (name == "CGA circle" || name == "c3d_DETL_CIRC.sld") {
            // For the two circle slides, the drawn width and height agree within 1 %.
            EXPECT_NEAR(drawn.width() / drawn.height(), 1.0, 0.01) << "a circle stays a circle: " << drawn;
        }
    }
}

}  // namespace
}  // namespace navora::test
