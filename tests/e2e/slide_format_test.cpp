// "+" and "-": the header between the old and the new form, the records as they
// were (turned least significant byte first from a big-endian slide), and the
// slide left untouched whenever the conversion does not happen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "e2e/converter_runs.h"
#include "slide/slide_file.h"
#include "slide_builder.h"
#include "support/test_support.h"

namespace navora::test {
namespace {

using tools::FillStyle;
using tools::SlideBuilder;

// Builds the 64-bit pattern with bytes[at] as its lowest byte and then copies those bits into a
// double, so the 8-byte real in the old header is read least significant byte first whatever the
// host's byte order.
double real_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[at + static_cast<std::size_t>(i)];
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

// Assembles a 32-bit value with bytes[at] lowest; the top byte is cast before shifting so that a
// byte of 0x80 or more is not shifted into the sign bit of an int. For example, 13,333,333 is
// stored as the bytes 0x55 0x73 0xCB 0x00.
std::uint32_t le32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// Runs the option on SLIDE.SLD in a scratch directory and gives the slide afterwards.
Converted convert_in_place(const std::string& option, const std::vector<std::uint8_t>& slide) {
    // Writes the bytes as SLIDE.SLD, runs the option on it, and returns the run, the file's bytes
    // afterwards and the names left in the directory.
    return convert_bytes(option, slide, ".SLD");
}

// Gives the same header fields and records for either level, so the tests can compare the old and
// new forms of one drawing. Level 2 gives the new form and level 1 the old; big_endian changes
// only how the builder lays out the bytes.
SlideBuilder drawing(int level, bool big_endian = false) {
    SlideBuilder s;
    s.level = level;
    s.big_endian = big_endian;
    s.high_x = 1023;
    s.high_y = 767;
    s.hardware_fill = 0x0102;
    s.colour(3).vector(10, 20, 300, -400).offset_vector(-5, -6, 7, 8).common_endpoint(-3, 4);
    s.fill({{100, 100}, {200, 100}, {150, 180}}, FillStyle::Current).fill({{1, 2}, {3, 4}});
    s.colour(200).vector(1000, 700, -40, 0);
    // The comma expression finishes the slide with its end record and then returns the builder, so
    // callers can still change header fields before calling bytes().
    return s.end(), s;
}

TEST(SlideFormatTest, NewToOldAndBack) {
    SlideBuilder fresh = drawing(2);
    // In the new form the aspect is a 32-bit integer holding ten million times the ratio:
    // 1.3333333 × 10,000,000 = 13,333,333 at offset 23.
    fresh.aspect_ratio = 1.3333333;  // stored as 13,333,333
    std::vector<std::uint8_t> source = fresh.bytes();
    ASSERT_EQ(le32_at(source, 23), 13333333u);

    Converted old = convert_in_place("-", source);
    ASSERT_EQ(old.run.status, 0) << old.run.err;
    EXPECT_NE(old.run.out.find("Converting Slide..."), std::string::npos);
    ASSERT_TRUE(old.output);
    const std::vector<std::uint8_t>& o = *old.output;
    // The headers differ by 3 bytes. The new form uses 31 bytes: a 4-byte aspect at 23, the fill
    // at 27 and 2 more bytes at 29. The old form uses 34: an 8-byte real at 23, the fill at 31 and
    // a zero at 33. The records then follow unchanged.
    ASSERT_EQ(o.size(), source.size() + 3);
    EXPECT_TRUE(std::equal(source.begin(), source.begin() + 18, o.begin()));  // identification and type
    EXPECT_EQ(o[18], 1);
    EXPECT_TRUE(std::equal(source.begin() + 19, source.begin() + 23, o.begin() + 19));  // screen sizes
    EXPECT_EQ(real_at(o, 23), 1.3333333);
    // The two hardware-fill bytes move from offsets 27–28 to 31–32.
    EXPECT_EQ(o[31], source[27]);  // hardware fill
    EXPECT_EQ(o[32], source[28]);
    EXPECT_EQ(o[33], 0);
    EXPECT_TRUE(std::equal(source.begin() + 31, source.end(), o.begin() + 34));
    // The slide is replaced in place, so only SLIDE.SLD remains after the run.
    EXPECT_EQ(old.files, (std::vector<std::string>{"SLIDE.SLD"}));  // no temporary file left

    Converted back = convert_in_place("+", o);
    ASSERT_EQ(back.run.status, 0) << back.run.err;
    // Going to the old form and back must give every byte of the original, the header included.
    EXPECT_EQ(*back.output, source);
}

TEST(SlideFormatTest, OldToNewTruncatesTheAspect) {
    struct Case {
        double aspect;
        std::uint32_t stored;
    };
    // The aspect is truncated, not rounded. For example, 1.99999999 × 10,000,000 = 19,999,999.9,
    // which is stored as 19,999,999 and not 20,000,000.
    const Case cases[] = {{1.33333333333, 13333333u}, {1.99999999, 19999999u}, {0.75, 7500000u}, {2.2606, 22606000u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aspect);
        SlideBuilder old = drawing(1);
        old.aspect_ratio = c.aspect;
        std::vector<std::uint8_t> source = old.bytes();
        Converted fresh = convert_in_place("+", source);
        ASSERT_EQ(fresh.run.status, 0) << fresh.run.err;
        const std::vector<std::uint8_t>& n = *fresh.output;
        ASSERT_EQ(n.size(), source.size() - 3);
        EXPECT_EQ(n[18], 2);
        EXPECT_EQ(le32_at(n, 23), c.stored);
        EXPECT_EQ(n[27], source[31]);
        EXPECT_EQ(n[28], source[32]);
        // Whatever the old slide held, "+" writes 0x34 then 0x12 into bytes 29 and 30.
        EXPECT_EQ(n[29], 0x34);
        EXPECT_EQ(n[30], 0x12);
        EXPECT_TRUE(std::equal(source.begin() + 34, source.end(), n.begin() + 31));
    }
}

TEST(SlideFormatTest, AThousandByteSlideBecomesAThousandAndThree) {
    SlideBuilder s;
    s.vector(1, 2, 3, 4).end();
    std::vector<std::uint8_t> source = s.bytes();
    // Pads with 0x5A after the end record. The conversion copies everything after the 34-byte
    // header, so the 1000 bytes become 1003.
    source.resize(1000, 0x5A);  // whatever follows the end record is copied too
    Converted old = convert_in_place("-", source);
    ASSERT_EQ(old.run.status, 0) << old.run.err;
    ASSERT_EQ(old.output->size(), 1003u);
    EXPECT_TRUE(std::equal(source.begin() + 31, source.end(), old.output->begin() + 34));
}

TEST(SlideFormatTest, NothingHappensToASlideAlreadyInTheForm) {
    struct Case {
        const char* option;
        std::vector<std::uint8_t> slide;
        const char* error;
    };
    // Level 3 is neither the old form (1) nor the new form (2), so both options must report the
    // file as damaged.
    std::vector<std::uint8_t> odd_level = drawing(2).bytes();
    odd_level[18] = 3;
    std::vector<std::uint8_t> old_form = drawing(1).bytes();
    // The last two cases are cut inside the header: 15 bytes, and 30 bytes of an old slide whose
    // header needs 34.
    const Case cases[] = {
        {"+", drawing(2).bytes(), "Error: Slide file is already in desired format."},
        {"-", drawing(1).bytes(), "Error: Slide file is already in desired format."},
        {"-", odd_level, "Error: Damaged slide file: SLIDE.SLD (unknown slide format level 3)."},
        {"+", odd_level, "Error: Damaged slide file: SLIDE.SLD (unknown slide format level 3)."},
        {"+", std::vector<std::uint8_t>(odd_level.begin(), odd_level.begin() + 15), "Error: Damaged slide file"},
        {"+", std::vector<std::uint8_t>(old_form.begin(), old_form.begin() + 30), "Error: Damaged slide file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.error);
        Converted run = convert_in_place(c.option, c.slide);
        EXPECT_EQ(run.run.status, 1);
        EXPECT_NE(run.run.err.find(c.error), std::string::npos) << run.run.err;
        // Every refusal exits with status 1 and leaves the slide's bytes as they were.
        EXPECT_EQ(*run.output, c.slide);
        EXPECT_EQ(run.files, (std::vector<std::string>{"SLIDE.SLD"}));
    }
}

TEST(SlideFormatTest, PlusTwiceConvertsOnceThenRefuses) {
    ScratchDir dir;
    std::vector<std::uint8_t> source = drawing(1).bytes();
    write_file(dir / "TWICE.SLD", source);
    // The lower-case name without an extension still finds TWICE.SLD. The second run sees level 2,
    // refuses, and leaves the file as the first run wrote it.
    RunResult first = run_navora({"+", "twice"}, in_dir(dir.path));
    EXPECT_EQ(first.status, 0) << first.err;
    std::vector<std::uint8_t> once = read_file(dir / "TWICE.SLD");
    EXPECT_EQ(once[18], 2);
    RunResult second = run_navora({"+", "twice"}, in_dir(dir.path));
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("Slide file is already in desired format"), std::string::npos);
    EXPECT_EQ(read_file(dir / "TWICE.SLD"), once);
}

// What a reader sees of a slide: its screen and every record.
std::string as_read(const std::vector<std::uint8_t>& bytes) {
    // The copy is needed because fmemopen takes a non-const buffer, and the input bytes are const.
    std::vector<std::uint8_t> copy = bytes;
    std::FILE* stream = fmemopen(copy.data(), copy.size(), "rb");
    SlideFile slide;
    std::string seen;
    // A slide that fails to open gives an empty string, so two unreadable slides compare equal.
    if (open_slide(slide, stream)) {
        seen = std::to_string(slide.header.high_x) + "x" + std::to_string(slide.header.high_y) + " fill " +
               std::to_string(slide.header.hardware_fill) + ":";
        SlideRecord r;
        SlideRead read;
        while ((read = read_slide_record(slide, r)) == SlideRead::Record) {
            seen += " " + std::to_string(static_cast<int>(r.kind)) + "/" + std::to_string(r.colour) + "/" +
                    std::to_string(r.from.x) + "," + std::to_string(r.from.y) + "," + std::to_string(r.to.x) + "," +
                    std::to_string(r.to.y);
            for (int i = 0; i < r.vertex_count; ++i) {
                seen += "/" + std::to_string(r.vertices[i].x) + "," + std::to_string(r.vertices[i].y);
            }
        }
        seen += read == SlideRead::End ? " end" : " damaged";
    }
    std::fclose(stream);
    return seen;
}

TEST(SlideFormatTest, BigEndianSlideBecomesAnOldSlideThatReadsTheSame) {
    // The byte after the end record checks that trailing data is copied as it is from both byte
    // orders.
    std::vector<std::uint8_t> big = drawing(2, true).bytes();
    big.push_back(0x77);  // after the end record: copied as it is
    std::vector<std::uint8_t> little = drawing(2, false).bytes();
    little.push_back(0x77);
    Converted from_big = convert_in_place("-", big);
    Converted from_little = convert_in_place("-", little);
    ASSERT_EQ(from_big.run.status, 0) << from_big.run.err;
    ASSERT_EQ(from_little.run.status, 0) << from_little.run.err;
    // Both results match byte for byte, because the old form is always written least significant
    // byte first.
    EXPECT_EQ(*from_big.output, *from_little.output);  // byte for byte
    // The reader must see the same screen, fill and records in the big-endian source as in its
    // converted copy.
    EXPECT_EQ(as_read(*from_big.output), as_read(big));
    EXPECT_NE(as_read(big).find(" end"), std::string::npos);
}

TEST(SlideFormatTest, ADamagedBigEndianSlideIsLeftAlone) {
    std::vector<std::uint8_t> big = drawing(2, true).bytes();
    // Each cut shortens the record area of the big-endian slide; the conversion must fail before
    // it writes anything.
    for (std::size_t cut : {2u, 5u, 20u}) {
        std::vector<std::uint8_t> damaged(big.begin(), big.end() - static_cast<long>(cut));
        Converted run = convert_in_place("-", damaged);
        SCOPED_TRACE(cut);
        EXPECT_EQ(run.run.status, 1);
        EXPECT_NE(run.run.err.find("Damaged slide file: SLIDE.SLD"), std::string::npos) << run.run.err;
        EXPECT_EQ(*run.output, damaged);
        EXPECT_EQ(run.files, (std::vector<std::string>{"SLIDE.SLD"}));
    }
}

TEST(SlideFormatTest, ASlideElsewhereIsReplacedWhereItIs) {
    ScratchDir dir;
    fs::create_directories(dir / "slides");
    fs::create_directories(dir / "work");
    write_file(dir / "slides" / "Door.sld", drawing(2).bytes());
    // The path carries a "C:" prefix and names DOOR in upper case with no extension, yet it finds
    // slides/Door.sld from another working directory.
    std::string path = "C:" + (dir / "slides" / "DOOR").string();
    RunResult run = run_navora({"-", path}, in_dir(dir / "work"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(dir / "slides" / "Door.sld")[18], 1);
    // The file keeps its own name and place, and nothing is written to the working directory.
    EXPECT_EQ(directory_names(dir / "slides"), (std::vector<std::string>{"Door.sld"}));
    EXPECT_TRUE(directory_names(dir / "work").empty());
}

TEST(SlideFormatTest, RealSlidesGoToTheOldFormAndBackUnchanged) {
    NAVORA_NEED_SAMPLES();
    for (const auto& path : sample_files(".sld")) {
        SCOPED_TRACE(path.filename().string());
        std::vector<std::uint8_t> source = read_file(path);
        Converted old = convert_in_place("-", source);
        ASSERT_EQ(old.run.status, 0) << old.run.err;
        // The old form must read the same as the source, and converting it back must reproduce the
        // sample exactly.
        EXPECT_EQ(as_read(*old.output), as_read(source));
        Converted back = convert_in_place("+", *old.output);
        ASSERT_EQ(back.run.status, 0) << back.run.err;
        EXPECT_EQ(*back.output, source);
    }
}

}  // namespace
}  // namespace navora::test
