// The slide decoder: both header forms, both byte orders, every record kind, the
// two ways of writing fills, and data that end too early.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "slide/slide_file.h"
#include "slide_builder.h"
#include "support/test_support.h"

namespace navora {
namespace {

using tools::FillStyle;
using tools::SlideBuilder;

// `decode` fills this with the header, whether `open_slide` accepted it, the records in the order
// read, and the status that stopped reading. `last` stays `Truncated` when the header is refused.
struct Decoded {
    SlideHeader header;
    bool header_ok = false;
    std::vector<SlideRecord> records;
    SlideRead last = SlideRead::Truncated;
};

// Hands the bytes to `open_slide` as a `FILE*`, then reads records until any status other than
// `Record`. The guard caps reading at 100000 calls, so a reader that never reports an end fails
// the test instead of hanging it.
Decoded decode(const std::vector<std::uint8_t>& bytes) {
    Decoded out;
    // `fmemopen` needs a writable buffer; copying keeps the caller's vector const.
    std::vector<std::uint8_t> copy = bytes;
    std::FILE* stream = fmemopen(copy.empty() ? nullptr : copy.data(), copy.size(), "rb");
    // If `fmemopen` returns null (it may for an empty buffer), an empty temporary file still gives
    // `open_slide` a stream of zero bytes.
    if (!stream) stream = std::tmpfile();
    SlideFile slide;
    out.header_ok = open_slide(slide, stream);
    out.header = slide.header;
    if (out.header_ok) {
        SlideRecord record;
        for (int guard = 0; guard < 100000; ++guard) {
            out.last = read_slide_record(slide, record);
            if (out.last != SlideRead::Record) break;
            out.records.push_back(record);
        }
    }
    std::fclose(stream);
    return out;
}

// A slide that uses every record kind, for the twin tests.
SlideBuilder every_kind(int level, bool big_endian) {
    // Screen 1023 × 767 and seven records: colour, vector, offset vector, common endpoint, a
    // three-vertex fill, colour 200 and a vector. The tests below count these seven and compare
    // twins record by record.
    SlideBuilder s;
    s.level = level;
    s.big_endian = big_endian;
    s.high_x = 1023;
    s.high_y = 767;
    s.colour(3).vector(10, 20, 300, 400).offset_vector(-5, -6, 7, 8).common_endpoint(-3, 4);
    s.fill({{100, 100}, {200, 100}, {150, 180}});
    s.colour(200).vector(1000, 700, -40, 0);  // only a head word of 0xFA.. or less is a vector
    // The comma operator appends the end record, then returns the builder by value.
    return s.end(), s;
}

// Level 2 gives the 31-byte header and stores the aspect as a whole number, ratio × 10⁷: 13333333
// / 10⁷ = 1.3333333. Level 1 gives a 34-byte header, and an aspect of 1.25 reads back exactly.
TEST(SlideHeaderTest, NewAndOldFormsDecode) {
    SlideBuilder fresh = every_kind(2, false);
    Decoded a = decode(fresh.bytes());
    ASSERT_TRUE(a.header_ok);
    EXPECT_EQ(a.header.level, 2);
    EXPECT_EQ(a.header.header_length, 31);
    EXPECT_EQ(a.header.high_x, 1023);
    EXPECT_EQ(a.header.high_y, 767);
    EXPECT_EQ(a.header.aspect_stored, 13333333u);
    EXPECT_DOUBLE_EQ(a.header.aspect_ratio, 1.3333333);
    EXPECT_FALSE(a.header.big_endian);

    SlideBuilder old = every_kind(1, false);
    old.aspect_ratio = 1.25;
    Decoded b = decode(old.bytes());
    ASSERT_TRUE(b.header_ok);
    EXPECT_EQ(b.header.level, 1);
    EXPECT_EQ(b.header.header_length, 34);
    EXPECT_DOUBLE_EQ(b.header.aspect_ratio, 1.25);
    EXPECT_EQ(b.header.high_x, 1023);
}

TEST(SlideHeaderTest, AnyLevelButOneIsTheNewForm) {
    SlideBuilder s = every_kind(2, false);
    std::vector<std::uint8_t> bytes = s.bytes();
    // Byte 18 holds the level. 7 is not 1, so the decoder takes the 31-byte new form and still
    // reads to the end record.
    bytes[18] = 7;
    Decoded d = decode(bytes);
    ASSERT_TRUE(d.header_ok);
    EXPECT_EQ(d.header.header_length, 31);
    EXPECT_EQ(d.last, SlideRead::End);
}

// Offset and common-endpoint records are resolved against the last point.
TEST(SlideRecordTest, EveryKindResolvesToAbsoluteLines) {
    Decoded d = decode(every_kind(2, false).bytes());
    ASSERT_EQ(d.last, SlideRead::End);
    ASSERT_EQ(d.records.size(), 7u);
    EXPECT_EQ(d.records[0].kind, RecordKind::Colour);
    EXPECT_EQ(d.records[0].colour, 3);
    EXPECT_EQ(d.records[1].kind, RecordKind::Vector);
    EXPECT_EQ(d.records[1].from, (SlidePoint{10, 20}));
    EXPECT_EQ(d.records[1].to, (SlidePoint{300, 400}));
    // Offsets are relative to the last point, the vector's from point.
    EXPECT_EQ(d.records[2].kind, RecordKind::OffsetVector);
    // The last point is the vector's from point (10, 20). From = (10 − 5, 20 − 6) = (5, 14); to =
    // (10 + 7, 20 + 8) = (17, 28).
    EXPECT_EQ(d.records[2].from, (SlidePoint{5, 14}));
    EXPECT_EQ(d.records[2].to, (SlidePoint{17, 28}));
    // A common-endpoint vector starts at the last point: the offset vector's from.
    EXPECT_EQ(d.records[3].kind, RecordKind::CommonEndpoint);
    EXPECT_EQ(d.records[3].from, (SlidePoint{5, 14}));
    // From the offset vector's from point (5, 14): to = (5 − 3, 14 + 4) = (2, 18).
    EXPECT_EQ(d.records[3].to, (SlidePoint{2, 18}));
    EXPECT_EQ(d.records[4].kind, RecordKind::SolidFill);
    ASSERT_EQ(d.records[4].vertex_count, 3);
    EXPECT_EQ(d.records[4].vertices[2], (SlidePoint{150, 180}));
    EXPECT_EQ(d.records[5].colour, 200);
    EXPECT_EQ(d.records[6].to, (SlidePoint{-40, 0}));
}

// The big-endian new form and the little-endian old form must each match the little-endian new
// form in screen size and every record. Only the `big_endian` flag differs.
TEST(SlideRecordTest, BigEndianAndOldFormTwinsDecodeAlike) {
    Decoded little = decode(every_kind(2, false).bytes());
    for (auto [level, big] : {std::pair{2, true}, std::pair{1, false}}) {
        Decoded twin = decode(every_kind(level, big).bytes());
        SCOPED_TRACE(testing::Message() << "level " << level << " big-endian " << big);
        EXPECT_EQ(twin.header.high_x, little.header.high_x);
        EXPECT_EQ(twin.header.high_y, little.header.high_y);
        EXPECT_EQ(twin.header.big_endian, big);
        ASSERT_EQ(twin.records.size(), little.records.size());
        for (std::size_t i = 0; i < twin.records.size(); ++i) {
            EXPECT_EQ(twin.records[i].kind, little.records[i].kind);
            EXPECT_EQ(twin.records[i].from, little.records[i].from);
            EXPECT_EQ(twin.records[i].to, little.records[i].to);
            EXPECT_EQ(twin.records[i].colour, little.records[i].colour);
        }
        EXPECT_EQ(twin.last, SlideRead::End);
    }
}

// The fill sits between the vector and the common endpoint. The endpoint still starts from the
// vector's (50, 60) and goes to (50 + 10, 60 + 10), so fill vertices never become the last point.
TEST(SlideRecordTest, FillKeepsTheLastPointFromBeforeIt) {
    SlideBuilder s;
    s.vector(50, 60, 70, 80).fill({{1, 1}, {9, 1}, {5, 9}}).common_endpoint(10, 10).end();
    Decoded d = decode(s.bytes());
    ASSERT_EQ(d.records.size(), 3u);
    EXPECT_EQ(d.records[2].from, (SlidePoint{50, 60}));
    EXPECT_EQ(d.records[2].to, (SlidePoint{60, 70}));
}

// Counted and Current fills, in either byte order, give the same four vertices. The vector after
// the fill reads correctly only if the fill's end record was consumed.
TEST(SlideFillTest, BothWaysOfWritingAFillReadTheSame) {
    for (FillStyle style : {FillStyle::Counted, FillStyle::Current}) {
        for (bool big : {false, true}) {
            SlideBuilder s;
            s.big_endian = big;
            s.fill({{10, 0}, {20, 5}, {30, 40}, {5, 30}}, style).vector(1, 2, 3, 4).end();
            Decoded d = decode(s.bytes());
            SCOPED_TRACE(testing::Message() << "current " << (style == FillStyle::Current) << " big " << big);
            ASSERT_EQ(d.last, SlideRead::End);
            ASSERT_EQ(d.records.size(), 2u);
            ASSERT_EQ(d.records[0].vertex_count, 4);
            EXPECT_EQ(d.records[0].vertices[0], (SlidePoint{10, 0}));
            EXPECT_EQ(d.records[0].vertices[3], (SlidePoint{5, 30}));
            EXPECT_EQ(d.records[1].from, (SlidePoint{1, 2}));
        }
    }
}

TEST(SlideFillTest, ACurrentFillWhoseLastVertexLiesOnTheBottomEdge) {
    // Its end record repeats (x, 0): it must not be taken for a vertex, or the
    // next fill's start would be swallowed as the end record.
    SlideBuilder s;
    // Two Current fills back to back, then a vector. Exactly three records means the first fill
    // stopped at (20, 0) and the second fill's start was read as a record.
    s.fill({{10, 20}, {30, 20}, {20, 0}}, FillStyle::Current).fill({{1, 1}, {2, 2}, {3, 1}}, FillStyle::Current);
    s.vector(4, 4, 5, 5).end();
    Decoded d = decode(s.bytes());
    ASSERT_EQ(d.last, SlideRead::End);
    ASSERT_EQ(d.records.size(), 3u);
    EXPECT_EQ(d.records[0].vertex_count, 3);
    EXPECT_EQ(d.records[0].vertices[2], (SlidePoint{20, 0}));
    EXPECT_EQ(d.records[1].vertex_count, 3);
    EXPECT_EQ(d.records[2].kind, RecordKind::Vector);
}

TEST(SlideFillTest, TheCountedEndRecordIsNotInterpreted) {
    SlideBuilder s;
    // After the three counted vertices, (99, 99) is consumed as the end record without its values
    // being checked. The vector that follows is read as record 2.
    s.fill_start(3, 0).fill_record(1, 1).fill_record(2, 2).fill_record(3, 3).fill_record(99, 99);
    s.vector(4, 4, 5, 5).end();
    Decoded d = decode(s.bytes());
    ASSERT_EQ(d.records.size(), 2u);
    EXPECT_EQ(d.records[0].vertex_count, 3);
    EXPECT_EQ(d.records[1].kind, RecordKind::Vector);
}

TEST(SlideFillTest, ARecordOfAnotherKindEndsTheFillAndIsRead) {
    SlideBuilder s;
    // Five vertices are announced but only two follow. The colour record cuts the fill short and
    // is still returned as the next record, not lost.
    s.fill_start(5, -2).fill_record(1, 1).fill_record(2, 2).colour(4).end();
    Decoded d = decode(s.bytes());
    ASSERT_EQ(d.records.size(), 2u);
    EXPECT_EQ(d.records[0].vertex_count, 2);
    EXPECT_EQ(d.records[1].kind, RecordKind::Colour);
    EXPECT_EQ(d.records[1].colour, 4);
    EXPECT_EQ(d.last, SlideRead::End);
}

// A count of 0, a negative count, a count of 11, or a first record with a negative y all give
// `BadFill`. "count 11" has no records after its start, so the count must be rejected before the
// missing data would report `Truncated`.
TEST(SlideFillTest, DamagedFillsStopTheReader) {
    struct Case {
        const char* what;
        SlideBuilder slide;
    };
    std::vector<Case> cases;
    cases.push_back({"count 0", SlideBuilder{}.fill_start(0, -1).fill_record(0, -1).end()});
    cases.push_back({"negative count", SlideBuilder{}.fill_start(-3, -1).end()});
    cases.push_back({"count 11", SlideBuilder{}.fill_start(11, -1)});
    cases.push_back({"no vertex", SlideBuilder{}.fill_start(4, -2).fill_record(5, -5).end()});
    SlideBuilder many;
    many.fill_start(10, -1);
    for (int i = 0; i < 12; ++i) many.fill_record(i, i);
    cases.push_back({"more than ten vertices", many.end()});
    for (auto& c : cases) {
        Decoded d = decode(c.slide.bytes());
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "more than ten vertices") {
            // Ten are read, the eleventh record ends the fill as the Part's end record.
            ASSERT_FALSE(d.records.empty());
            EXPECT_EQ(d.records[0].vertex_count, 10);
        } else {
            EXPECT_EQ(d.last, SlideRead::BadFill);
        }
    }
}

// `length + 2 < size` cuts off at least three bytes, always including the 2-byte end record. So
// every cut must stop as `Truncated`, never as `End`.
TEST(SlideRecordTest, DataThatEndEarlyStopTheReader) {
    std::vector<std::uint8_t> whole = every_kind(2, false).bytes();
    // Cut at every length: the reader never reports an end record it did not
    // read and never yields more records than the whole slide holds.
    for (std::size_t length = 0; length + 2 < whole.size(); ++length) {
        // The cast to `long` is for iterator arithmetic.
        std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(length));
        Decoded d = decode(cut);
        SCOPED_TRACE(length);
        // This slide's new-form header is 31 bytes long. Any shorter cut is refused by
        // `open_slide`.
        EXPECT_EQ(d.header_ok, length >= 31);
        if (d.header_ok) {
            EXPECT_EQ(d.last, SlideRead::Truncated);
            EXPECT_LE(d.records.size(), 7u);
        }
    }
}

// A slide holding only the end record yields no records and stops at `End`.
TEST(SlideRecordTest, EmptySlideIsJustTheEndRecord) {
    Decoded d = decode(SlideBuilder{}.end().bytes());
    EXPECT_TRUE(d.records.empty());
    EXPECT_EQ(d.last, SlideRead::End);
}

// Every sample slide must decode through to its end record. Every fill vertex must have a y from 0
// to the header's `high_y`.
TEST(RealSlidesTest, EverySampleReadsToItsEndRecord) {
    NAVORA_NEED_SAMPLES();
    auto files = test::sample_files(".sld");
    ASSERT_FALSE(files.empty());
    for (const auto& path : files) {
        Decoded d = decode(test::read_file(path));
        SCOPED_TRACE(path.filename().string());
        ASSERT_TRUE(d.header_ok);
        EXPECT_EQ(d.last, SlideRead::End);
        for (const auto& record : d.records) {
            if (record.kind != RecordKind::SolidFill) continue;
            for (int i = 0; i < record.vertex_count; ++i) {
                EXPECT_GE(record.vertices[i].y, 0);
                EXPECT_LE(record.vertices[i].y, d.header.high_y);
            }
        }
    }
}

// The height of a slide pixel in units of its width, which the DXF and HPGL
// writers multiply every y by.
TEST(SlideYFactorTest, HighXOverHighYTimesAspect) {
    // The factor is high_x / (high_y × aspect), snapped to 1 when within a millionth of it, and 1
    // when the aspect is zero, negative, NaN or infinite, or either size is zero or below.
    // Examples: 1500 / (1000 × 1) = 1.5. 1874 / (829 × 2.2605548) ≈ 1.00000004 becomes 1. 1.000002
    // is kept, but 1.0000009 snaps to 1.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        int high_x, high_y;
        double aspect;
        double factor;
    };
    const Case cases[] = {
        {1874, 829, 2.2605548, 1.0},          // a real slide: square pixels, within a millionth of 1
        {1000, 720, 1000.0 / 720, 1.0},
        {1000, 1000, 1.0 / 1.0000009, 1.0},   // 0.9 millionths off: still 1
        {1000, 1000, 1.0 / 1.000002, 1.000002},
        {639, 199, 4.0 / 3, 639 / (199 * (4.0 / 3))},  // CGA: pixels 2.4 times as high as wide
        {1500, 1000, 1.0, 1.5},
        {1000, 720, 0.0, 1.0},                // no usable aspect or screen size
        {1000, 720, -1.5, 1.0},
        {1000, 720, nan, 1.0},
        {1000, 720, inf, 1.0},
        {0, 720, 1.0, 1.0},
        {1000, 0, 1.0, 1.0},
        {-5, 720, 1.0, 1.0},
        {1000, -720, -1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.high_x) + " x " + std::to_string(c.high_y) + ", aspect " + std::to_string(c.aspect));
        SlideHeader header;
        // The header fields are `int16_t`; every value in the table fits.
        header.high_x = static_cast<std::int16_t>(c.high_x);
        header.high_y = static_cast<std::int16_t>(c.high_y);
        header.aspect_ratio = c.aspect;
        EXPECT_DOUBLE_EQ(slide_y_factor(header), c.factor);
    }
}

}  // namespace
}  // namespace navora
