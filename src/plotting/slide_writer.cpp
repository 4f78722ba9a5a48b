#include "plotting/slide_writer.h"

#include <cmath>

#include "core/byte_order.h"

namespace navora {

namespace {

constexpr std::uint8_t IDENTIFICATION[17] = {'A', 'u', 't', 'o', 'C', 'A', 'D', ' ', 'S',
                                             'l', 'i', 'd', 'e', '\r', '\n', 0x1A, 0};
constexpr std::uint8_t SLIDE_TYPE = 0x56;
constexpr std::uint8_t NEW_FORM = 2;

bool fits_byte(int value) { return value >= -128 && value <= 127; }

}  // namespace

SlideWriter::SlideWriter(int width, int height) {
    bytes_.assign(std::begin(IDENTIFICATION), std::end(IDENTIFICATION));
    bytes_.push_back(SLIDE_TYPE);
    bytes_.push_back(NEW_FORM);
    word(width - 1);
    word(height - 1);
    // Square pixels: the screen's width ÷ height is high x ÷ high y.
    std::uint8_t aspect[4];
    write_le32(aspect, static_cast<std::uint32_t>(std::lround(double(width - 1) / (height - 1) * 1e7)));
    bytes_.insert(bytes_.end(), aspect, aspect + 4);
    word(0);       // hardware fill
    word(0x1234);  // the test number: least significant byte first
}

void SlideWriter::word(int value) {
    std::uint8_t bytes[2];
    write_le16(bytes, static_cast<std::uint16_t>(value));
    bytes_.insert(bytes_.end(), bytes, bytes + 2);
}

void SlideWriter::colour(std::uint8_t colour) {
    if (colour == colour_) return;
    colour_ = colour;
    word((KIND_COLOUR << 8) | colour);
    ++records_;
}

// A reader's last point moves to a vector's from end (or a common-endpoint
// vector's far end). Lines are written from their far end back, so that the
// next line of a chain starts at the last point and takes 3 bytes.
void SlideWriter::vector(SlidePoint from, SlidePoint to) {
    ++records_;
    auto delta = [this](SlidePoint p, int& dx, int& dy) {
        dx = p.x - last_.x;
        dy = p.y - last_.y;
        return fits_byte(dx) && fits_byte(dy);
    };
    int dx0, dy0, dx1, dy1;
    if (from == last_ && delta(to, dx1, dy1)) {
        bytes_.push_back(static_cast<std::uint8_t>(dx1));
        bytes_.push_back(KIND_COMMON_ENDPOINT);
        bytes_.push_back(static_cast<std::uint8_t>(dy1));
        last_ = to;
        return;
    }
    if (delta(to, dx0, dy0) && delta(from, dx1, dy1)) {
        bytes_.push_back(static_cast<std::uint8_t>(dx0));
        bytes_.push_back(KIND_OFFSET_VECTOR);
        for (int value : {dy0, dx1, dy1}) bytes_.push_back(static_cast<std::uint8_t>(value));
        last_ = to;
        return;
    }
    for (int value : {to.x, to.y, from.x, from.y}) word(value);
    last_ = to;
}

// As CAD programs write fills today, which every reader of slides knows: the
// start record counts the end record too and has y -2; the end record is the
// last vertex with its y negated. The vertices are turned round so that the last
// stands above y 0 where one does, so that its negated y is below 0.
void SlideWriter::fill(std::span<const SlidePoint> vertices) {
    ++records_;
    auto record = [this](int x, int y) {
        word(KIND_FILL << 8);
        word(x);
        word(y);
    };
    const std::size_t count = vertices.size();
    std::size_t last = count - 1;
    while (last > 0 && vertices[last].y == 0) --last;
    if (vertices[last].y == 0) last = count - 1;
    record(static_cast<int>(count + 1), -2);
    for (std::size_t i = 1; i <= count; ++i) {
        SlidePoint vertex = vertices[(last + i) % count];
        record(vertex.x, vertex.y);
    }
    record(vertices[last].x, -vertices[last].y);
}

std::vector<std::uint8_t> SlideWriter::finish() {
    word(KIND_END << 8);
    return std::move(bytes_);
}

}  // namespace navora
