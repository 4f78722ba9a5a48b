// Reading slides: the header in its old (level 1) and new (level 2) forms, both
// byte orders, and the record stream with every vector made absolute. Every
// reader of slides (renderer, converters, printing) decodes through here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace navora {

constexpr int SLIDE_HEADER_NEW_LENGTH = 31;
constexpr int SLIDE_HEADER_OLD_LENGTH = 34;
constexpr int MAX_FILL_VERTICES = 10;

// The high byte of a record's head word names its kind; anything lower is a vector.
constexpr std::uint8_t KIND_OFFSET_VECTOR = 0xFB;
constexpr std::uint8_t KIND_END = 0xFC;
constexpr std::uint8_t KIND_FILL = 0xFD;
constexpr std::uint8_t KIND_COMMON_ENDPOINT = 0xFE;
constexpr std::uint8_t KIND_COLOUR = 0xFF;

struct SlidePoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
    friend bool operator==(const SlidePoint&, const SlidePoint&) = default;
};

struct SlideHeader {
    std::uint8_t level = 0;     // 1 old form, 2 (or anything else) new form
    std::uint8_t type = 0;      // not interpreted
    std::int16_t high_x = 0;    // largest x of the screen the slide was made on
    std::int16_t high_y = 0;
    double aspect_ratio = 0;
    std::uint32_t aspect_stored = 0;  // new form: the ratio × 10,000,000 as stored
    std::uint16_t hardware_fill = 0;  // not interpreted
    bool big_endian = false;          // new form with test number bytes 12 34
    std::uint16_t header_length = 0;  // 31 or 34
};

enum class RecordKind : std::uint8_t { Vector, OffsetVector, CommonEndpoint, SolidFill, Colour, End };

struct SlideRecord {
    RecordKind kind = RecordKind::End;
    SlidePoint from, to;            // the three vector kinds, absolute
    std::uint8_t colour = 0;        // colour records
    std::int16_t vertex_count = 0;  // fills
    SlidePoint vertices[MAX_FILL_VERTICES];
};

// What a read gives: a record, the end record, or why there is no more.
enum class SlideRead : std::uint8_t {
    Record,     // `record` holds the next record
    End,        // the end record was read
    Truncated,  // the data ended before the end record
    BadFill,    // a fill with no vertex, more than ten, or an impossible count
};

struct SlideFile {
    std::FILE* stream = nullptr;  // positioned inside the slide; not owned
    SlideHeader header;
    SlidePoint last;                 // where offset and common-endpoint vectors start
    std::uint8_t pending[2] = {};    // a head word read ahead while ending a fill
    bool has_pending = false;
    bool finished = false;
    // With read-ahead the stream is read in blocks into `block` (the stream then
    // stands past what was decoded); without, byte by byte from its buffer, so
    // that it stands right after the last record read.
    bool read_ahead = false;
    std::vector<std::uint8_t> block;
    std::size_t block_at = 0, block_end = 0;
};

// The height of one slide pixel in units of its width: high x ÷ (high y ×
// aspect), since the aspect is the width ÷ height of the whole screen. The DXF
// and HPGL writers multiply every y by it so drawings keep their proportions.
// Real slides come from square-pixel screens, so a factor within a millionth of
// 1 is exactly 1 and their coordinates pass unchanged; a header that cannot give
// a factor (aspect not a positive number, high x or high y not positive) gives 1.
double slide_y_factor(const SlideHeader& header);

// Reads the header from the stream's position and leaves the stream at the first
// record. False when the data end inside the header.
bool open_slide(SlideFile& slide, std::FILE* stream);
// The same, reading ahead in blocks: for a reader that owns the stream and
// reads the slide to its end (the converters).
bool open_slide_read_ahead(SlideFile& slide, std::FILE* stream);

// The next record, field by field: every kind, and records that cross the end
// of a block or follow a fill.
SlideRead read_slide_record_stepwise(SlideFile& slide, SlideRecord& record);

// The next record. After End, Truncated or BadFill every further read gives the same.
// Reading ahead, a vector or colour record that lies whole in the block (nearly
// every record of a slide) is decoded here in one step.
inline SlideRead read_slide_record(SlideFile& slide, SlideRecord& record) {
    if (slide.block_end - slide.block_at < 8 || slide.has_pending || slide.finished) {
        return read_slide_record_stepwise(slide, record);
    }
    const std::uint8_t* p = slide.block.data() + slide.block_at;
    const bool big = slide.header.big_endian;
    auto word = [p, big](int at) {
        return static_cast<std::int16_t>(big ? (p[at] << 8) | p[at + 1] : p[at] | (p[at + 1] << 8));
    };
    auto offset = [](std::int16_t base, std::uint8_t delta) {
        return static_cast<std::int16_t>(base + static_cast<std::int8_t>(delta));
    };
    const std::int16_t head = word(0);
    const auto kind = static_cast<std::uint8_t>(static_cast<std::uint16_t>(head) >> 8);
    const auto low = static_cast<std::uint8_t>(head);
    if (kind < KIND_OFFSET_VECTOR) {
        record.kind = RecordKind::Vector;
        record.from = {head, word(2)};
        record.to = {word(4), word(6)};
        slide.last = record.from;
        slide.block_at += 8;
        return SlideRead::Record;
    }
    switch (kind) {
        case KIND_OFFSET_VECTOR:
            record.kind = RecordKind::OffsetVector;
            record.from = {offset(slide.last.x, low), offset(slide.last.y, p[2])};
            record.to = {offset(slide.last.x, p[3]), offset(slide.last.y, p[4])};
            slide.last = record.from;
            slide.block_at += 5;
            return SlideRead::Record;
        case KIND_COMMON_ENDPOINT:
            record.kind = RecordKind::CommonEndpoint;
            record.from = slide.last;
            record.to = {offset(slide.last.x, low), offset(slide.last.y, p[2])};
            slide.last = record.to;
            slide.block_at += 3;
            return SlideRead::Record;
        case KIND_COLOUR:
            record.kind = RecordKind::Colour;
            record.colour = low;
            slide.block_at += 2;
            return SlideRead::Record;
        default: return read_slide_record_stepwise(slide, record);
    }
}

// Decodes a header from its bytes (at least `length` of them); false when short.
bool decode_slide_header(const std::uint8_t* bytes, std::size_t length, SlideHeader& header);

}  // namespace navora
