#include "slide/slide_file.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <utility>

#include "core/byte_order.h"

namespace navora {

namespace {

// Records are a few bytes each: take them byte by byte from the stream's buffer
// (no lock, no call into the library's block reader per field), or, reading
// ahead, from the slide's own block.
bool read_stream_bytes(std::FILE* stream, std::uint8_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        int c = getc_unlocked(stream);
        if (c == EOF) return false;
        out[i] = static_cast<std::uint8_t>(c);
    }
    return true;
}

constexpr std::size_t READ_AHEAD_BLOCK = 1 << 16;

bool read_block_bytes(SlideFile& slide, std::uint8_t* out, std::size_t count) {
    while (count > 0) {
        if (slide.block_at == slide.block_end) {
            slide.block.resize(READ_AHEAD_BLOCK);
            slide.block_at = 0;
            slide.block_end = std::fread(slide.block.data(), 1, READ_AHEAD_BLOCK, slide.stream);
            if (slide.block_end == 0) return false;
        }
        std::size_t take = std::min(count, slide.block_end - slide.block_at);
        std::memcpy(out, slide.block.data() + slide.block_at, take);
        slide.block_at += take;
        out += take;
        count -= take;
    }
    return true;
}

inline bool read_bytes(SlideFile& slide, std::uint8_t* out, std::size_t count) {
    if (!slide.read_ahead) return read_stream_bytes(slide.stream, out, count);
    if (slide.block_end - slide.block_at >= count) {
        // A field of a few bytes: a loop, not a call.
        const std::uint8_t* from = slide.block.data() + slide.block_at;
        for (std::size_t i = 0; i < count; ++i) out[i] = from[i];
        slide.block_at += count;
        return true;
    }
    return read_block_bytes(slide, out, count);
}

std::uint16_t word(const SlideFile& slide, const std::uint8_t* bytes) {
    return slide.header.big_endian ? read_be16(bytes) : read_le16(bytes);
}

std::int16_t coordinate(const SlideFile& slide, const std::uint8_t* bytes) {
    return static_cast<std::int16_t>(word(slide, bytes));
}

std::int16_t offset_from(std::int16_t base, std::uint8_t delta) {
    return static_cast<std::int16_t>(base + static_cast<std::int8_t>(delta));
}

bool read_head(SlideFile& slide, std::uint8_t head[2]) {
    if (slide.has_pending) {
        std::memcpy(head, slide.pending, 2);
        slide.has_pending = false;
        return true;
    }
    return read_bytes(slide, head, 2);
}

SlideRead stop(SlideFile& slide, SlideRead why) {
    slide.finished = true;
    return why;
}

// A fill: the start record's x is the count n. The fill records that follow with
// y >= 0 are its vertices, at most n of them. A fill record with a negative y is
// the end record (current CAD programs count it in n and write it as the last
// vertex with y negated); once n vertices are read the next fill record is the
// end record whatever it holds. A record of another kind also ends the fill and
// is kept as the next record.
SlideRead read_fill(SlideFile& slide, std::int16_t count, SlideRecord& record) {
    record.kind = RecordKind::SolidFill;
    record.vertex_count = 0;
    if (count < 1 || count > MAX_FILL_VERTICES) return stop(slide, SlideRead::BadFill);
    for (;;) {
        std::uint8_t head[2];
        if (!read_bytes(slide, head, 2)) return stop(slide, SlideRead::Truncated);
        std::uint8_t kind = static_cast<std::uint8_t>(word(slide, head) >> 8);
        if (kind != KIND_FILL) {
            std::memcpy(slide.pending, head, 2);
            slide.has_pending = true;
            break;
        }
        std::uint8_t point[4];
        if (!read_bytes(slide, point, 4)) return stop(slide, SlideRead::Truncated);
        SlidePoint vertex{coordinate(slide, point), coordinate(slide, point + 2)};
        if (vertex.y < 0 || record.vertex_count == count) break;  // the end record
        record.vertices[record.vertex_count++] = vertex;
        // The current kind's end record for a last vertex on y = 0 is that vertex
        // again (0 negated is 0): it ends the fill, and what follows is not ours.
        int n = record.vertex_count;
        if (n == count && n >= 2 && vertex.y == 0 && vertex == record.vertices[n - 2]) {
            record.vertex_count = static_cast<std::int16_t>(n - 1);
            break;
        }
    }
    if (record.vertex_count == 0) return stop(slide, SlideRead::BadFill);
    return SlideRead::Record;
}

}  // namespace

bool decode_slide_header(const std::uint8_t* bytes, std::size_t length, SlideHeader& header) {
    if (length < 23) return false;
    header = SlideHeader{};
    header.type = bytes[17];
    header.level = bytes[18];
    if (header.level == 1) {
        if (length < SLIDE_HEADER_OLD_LENGTH) return false;
        header.header_length = SLIDE_HEADER_OLD_LENGTH;
        std::uint64_t bits = 0;
        for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[23 + i];
        std::memcpy(&header.aspect_ratio, &bits, sizeof bits);
        header.hardware_fill = read_le16(bytes + 31);
    } else {
        if (length < SLIDE_HEADER_NEW_LENGTH) return false;
        header.header_length = SLIDE_HEADER_NEW_LENGTH;
        header.aspect_stored = read_le32(bytes + 23);
        header.aspect_ratio = header.aspect_stored / 10000000.0;
        header.big_endian = bytes[29] == 0x12;
        header.hardware_fill = header.big_endian ? read_be16(bytes + 27) : read_le16(bytes + 27);
    }
    const std::uint8_t* sizes = bytes + 19;
    header.high_x = static_cast<std::int16_t>(header.big_endian ? read_be16(sizes) : read_le16(sizes));
    header.high_y = static_cast<std::int16_t>(header.big_endian ? read_be16(sizes + 2) : read_le16(sizes + 2));
    return true;
}

double slide_y_factor(const SlideHeader& header) {
    double aspect = header.aspect_ratio;
    if (!std::isfinite(aspect) || aspect <= 0 || header.high_x <= 0 || header.high_y <= 0) return 1.0;
    double factor = header.high_x / (header.high_y * aspect);
    if (!std::isfinite(factor) || !(factor > 0) || std::fabs(factor - 1.0) <= 1e-6) return 1.0;
    return factor;
}

namespace {
bool open_with(SlideFile& slide, std::FILE* stream, bool read_ahead) {
    std::vector<std::uint8_t> block = std::move(slide.block);  // kept from an earlier slide
    slide = SlideFile{};
    slide.stream = stream;
    slide.read_ahead = read_ahead;
    slide.block = std::move(block);
    std::uint8_t bytes[SLIDE_HEADER_OLD_LENGTH];
    if (!read_bytes(slide, bytes, 19)) return false;
    std::size_t rest = (bytes[18] == 1 ? SLIDE_HEADER_OLD_LENGTH : SLIDE_HEADER_NEW_LENGTH) - 19;
    if (!read_bytes(slide, bytes + 19, rest)) return false;
    return decode_slide_header(bytes, 19 + rest, slide.header);
}
}  // namespace

bool open_slide(SlideFile& slide, std::FILE* stream) { return open_with(slide, stream, false); }
bool open_slide_read_ahead(SlideFile& slide, std::FILE* stream) { return open_with(slide, stream, true); }

SlideRead read_slide_record_stepwise(SlideFile& slide, SlideRecord& record) {
    if (slide.finished) return SlideRead::Truncated;
    std::uint8_t head[2];
    if (!read_head(slide, head)) return stop(slide, SlideRead::Truncated);
    std::uint16_t head_word = word(slide, head);
    auto kind = static_cast<std::uint8_t>(head_word >> 8);
    auto low = static_cast<std::uint8_t>(head_word);
    std::uint8_t data[6];
    switch (kind) {
        case KIND_OFFSET_VECTOR:
            if (!read_bytes(slide, data, 3)) return stop(slide, SlideRead::Truncated);
            record.kind = RecordKind::OffsetVector;
            record.from = {offset_from(slide.last.x, low), offset_from(slide.last.y, data[0])};
            record.to = {offset_from(slide.last.x, data[1]), offset_from(slide.last.y, data[2])};
            slide.last = record.from;
            return SlideRead::Record;
        case KIND_END:
            record.kind = RecordKind::End;
            slide.finished = true;
            return SlideRead::End;
        case KIND_FILL: {
            if (!read_bytes(slide, data, 4)) return stop(slide, SlideRead::Truncated);
            return read_fill(slide, coordinate(slide, data), record);
        }
        case KIND_COMMON_ENDPOINT:
            if (!read_bytes(slide, data, 1)) return stop(slide, SlideRead::Truncated);
            record.kind = RecordKind::CommonEndpoint;
            record.from = slide.last;
            record.to = {offset_from(slide.last.x, low), offset_from(slide.last.y, data[0])};
            slide.last = record.to;
            return SlideRead::Record;
        case KIND_COLOUR:
            record.kind = RecordKind::Colour;
            record.colour = low;
            return SlideRead::Record;
        default:
            if (!read_bytes(slide, data, 6)) return stop(slide, SlideRead::Truncated);
            record.kind = RecordKind::Vector;
            record.from = {static_cast<std::int16_t>(head_word), coordinate(slide, data)};
            record.to = {coordinate(slide, data + 2), coordinate(slide, data + 4)};
            slide.last = record.from;
            return SlideRead::Record;
    }
}

}  // namespace navora
