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

// A vector record of any kind at `p`, with at least 8 bytes there: its ends
// (absolute, from `last`, which it moves on) and its length in bytes; 0 for a
// record of another kind.
[[gnu::always_inline]] inline int decode_vector_at(const std::uint8_t* p, bool big_endian, SlidePoint& last, RecordKind& kind,
                            SlidePoint& from, SlidePoint& to) {
    auto word = [p, big_endian](int at) {
        return static_cast<std::int16_t>(big_endian ? (p[at] << 8) | p[at + 1] : p[at] | (p[at + 1] << 8));
    };
    auto offset = [](std::int16_t base, std::uint8_t delta) {
        return static_cast<std::int16_t>(base + static_cast<std::int8_t>(delta));
    };
    const std::int16_t head = word(0);
    const auto type = static_cast<std::uint8_t>(static_cast<std::uint16_t>(head) >> 8);
    const auto low = static_cast<std::uint8_t>(head);
    if (type < KIND_OFFSET_VECTOR) {
        kind = RecordKind::Vector;
        from = {head, word(2)};
        to = {word(4), word(6)};
        last = from;
        return 8;
    }
    if (type == KIND_OFFSET_VECTOR) {
        kind = RecordKind::OffsetVector;
        from = {offset(last.x, low), offset(last.y, p[2])};
        to = {offset(last.x, p[3]), offset(last.y, p[4])};
        last = from;
        return 5;
    }
    if (type == KIND_COMMON_ENDPOINT) {
        kind = RecordKind::CommonEndpoint;
        from = last;
        to = {offset(last.x, low), offset(last.y, p[2])};
        last = to;
        return 3;
    }
    return 0;
}

// Whether records can be decoded straight from the read-ahead block.
inline bool block_ready(const SlideFile& slide) {
    return slide.block_end - slide.block_at >= 8 && !slide.has_pending && !slide.finished;
}

// The next record. After End, Truncated or BadFill every further read gives the same.
// Reading ahead, a vector or colour record that lies whole in the block (nearly
// every record of a slide) is decoded here in one step.
inline SlideRead read_slide_record(SlideFile& slide, SlideRecord& record) {
    if (!block_ready(slide)) return read_slide_record_stepwise(slide, record);
    const std::uint8_t* p = slide.block.data() + slide.block_at;
    if (int length = decode_vector_at(p, slide.header.big_endian, slide.last, record.kind, record.from, record.to)) {
        slide.block_at += static_cast<std::size_t>(length);
        return SlideRead::Record;
    }
    if (p[slide.header.big_endian ? 0 : 1] == KIND_COLOUR) {
        record.kind = RecordKind::Colour;
        record.colour = p[slide.header.big_endian ? 1 : 0];
        slide.block_at += 2;
        return SlideRead::Record;
    }
    return read_slide_record_stepwise(slide, record);
}

// Reading ahead: the vector records (of any kind) that follow, as long as they
// lie whole in the block, each handed to `each(from, to)` as it is decoded.
// Stops before any other record, which read_slide_record then gives; a writer
// goes through the bulk of a slide here without a record in between.
template <typename Each>
inline void read_slide_vectors(SlideFile& slide, Each&& each) {
    if (!block_ready(slide)) return;
    const std::uint8_t* const start = slide.block.data();
    const std::uint8_t* p = start + slide.block_at;
    const std::uint8_t* const last_start = start + slide.block_end - 8;
    const bool big_endian = slide.header.big_endian;
    SlidePoint last = slide.last;
    RecordKind kind;
    SlidePoint from, to;
    while (p <= last_start) {
        int length = decode_vector_at(p, big_endian, last, kind, from, to);
        if (length == 0) break;
        p += length;
        each(from, to);
    }
    slide.last = last;
    slide.block_at = static_cast<std::size_t>(p - start);
}

// Decodes a header from its bytes (at least `length` of them); false when short.
bool decode_slide_header(const std::uint8_t* bytes, std::size_t length, SlideHeader& header);

}  // namespace navora
