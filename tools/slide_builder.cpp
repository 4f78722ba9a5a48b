/*
 * Builds slide files in memory: each record method appends encoded bytes to the public body
 * vector, header() encodes the public fields, and bytes() or write() joins the two. Byte order is
 * picked per word from big_endian and level, so set those fields before adding records; changing
 * them afterwards leaves earlier words in the old order. Nothing adds the end record on its own,
 * so callers finish with end(). The free functions build whole slides and a library from these
 * pieces.
 */
#include "slide_builder.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace navora::tools {

// Keeps only the low 16 bits in two's complement, so -1 becomes 0xFFFF and 70000 becomes 0x1170.
// Level 1 is always least significant byte first, whatever big_endian says.
void SlideBuilder::put_word(int value) {
    auto v = static_cast<std::uint16_t>(value);
    if (big_endian && level != 1) {
        body.push_back(static_cast<std::uint8_t>(v >> 8));
        body.push_back(static_cast<std::uint8_t>(v));
    } else {
        body.push_back(static_cast<std::uint8_t>(v));
        body.push_back(static_cast<std::uint8_t>(v >> 8));
    }
}

SlideBuilder& SlideBuilder::vector(int x1, int y1, int x2, int y2) {
    put_word(x1);
    put_word(y1);
    put_word(x2);
    put_word(y2);
    return *this;
}

// The first word carries the 0xFB marker in its high byte and dx0 in its low byte, so in
// big-endian order the marker comes first. The other three offsets follow as single bytes, each
// cut to 8 bits.
SlideBuilder& SlideBuilder::offset_vector(int dx0, int dy0, int dx1, int dy1) {
    put_word(0xFB00 | (dx0 & 0xFF));
    body.push_back(static_cast<std::uint8_t>(dy0));
    body.push_back(static_cast<std::uint8_t>(dx1));
    body.push_back(static_cast<std::uint8_t>(dy1));
    return *this;
}

// The same pattern with marker 0xFE: dx sits in the word, and dy follows as one byte.
SlideBuilder& SlideBuilder::common_endpoint(int dx, int dy) {
    put_word(0xFE00 | (dx & 0xFF));
    body.push_back(static_cast<std::uint8_t>(dy));
    return *this;
}

SlideBuilder& SlideBuilder::colour(int colour) {
    put_word(0xFF00 | (colour & 0xFF));
    return *this;
}

// Fill start, vertex and end records all share the 0xFD00 marker and differ only in their x and y
// words.
SlideBuilder& SlideBuilder::fill_record(int x, int y) {
    put_word(0xFD00);
    put_word(x);
    put_word(y);
    return *this;
}

SlideBuilder& SlideBuilder::fill_start(int count, int y) { return fill_record(count, y); }

// For the three-vertex roof of the house with Current, this writes start (4, -2), the three
// vertices and then (540, -260). Current reads the last vertex, so it needs a non-empty list.
SlideBuilder& SlideBuilder::fill(const std::vector<std::pair<int, int>>& vertices, FillStyle style) {
    int n = static_cast<int>(vertices.size());
    if (style == FillStyle::Counted) {
        fill_start(n, -1);
        for (auto [x, y] : vertices) fill_record(x, y);
        fill_record(0, -1);
    } else {
        fill_start(n + 1, -2);
        for (auto [x, y] : vertices) fill_record(x, y);
        fill_record(vertices.back().first, -vertices.back().second);
    }
    return *this;
}

SlideBuilder& SlideBuilder::end() {
    put_word(0xFC00);
    return *this;
}

// Appends bytes unchecked and in their given order, for slides that no record method can produce.
SlideBuilder& SlideBuilder::raw(std::vector<std::uint8_t> bytes) {
    body.insert(body.end(), bytes.begin(), bytes.end());
    return *this;
}

// The level 1 header comes to 34 bytes and the level 2 header to 31.
std::vector<std::uint8_t> SlideBuilder::header() const {
    static const char identification[17] = {'A', 'u', 't', 'o', 'C', 'A', 'D', ' ', 'S', 'l', 'i', 'd', 'e',
                                            '\r', '\n', 0x1A, 0};
    std::vector<std::uint8_t> out(identification, identification + 17);
    out.push_back(type);
    out.push_back(static_cast<std::uint8_t>(level));
    bool be = big_endian && level != 1;
    auto word = [&](std::uint16_t v) {
        if (be) {
            out.push_back(static_cast<std::uint8_t>(v >> 8));
            out.push_back(static_cast<std::uint8_t>(v));
        } else {
            out.push_back(static_cast<std::uint8_t>(v));
            out.push_back(static_cast<std::uint8_t>(v >> 8));
        }
    };
    word(static_cast<std::uint16_t>(high_x));
    word(static_cast<std::uint16_t>(high_y));
    // The double's eight bytes go out least significant first, even on a big-endian host.
    if (level == 1) {
        std::uint64_t bits;
        std::memcpy(&bits, &aspect_ratio, sizeof bits);
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        out.push_back(static_cast<std::uint8_t>(hardware_fill));
        out.push_back(static_cast<std::uint8_t>(hardware_fill >> 8));
        out.push_back(0);
    } else {
        // The ratio is scaled by ten million and truncated, so 1.5 is stored as 15000000. It is
        // always least significant byte first, unlike the two words that follow.
        auto stored = static_cast<std::uint32_t>(aspect_ratio * 10000000.0);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(stored >> (8 * i)));
        word(hardware_fill);
        word(0x1234);
    }
    return out;
}

std::vector<std::uint8_t> SlideBuilder::bytes() const {
    std::vector<std::uint8_t> out = header();
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

void SlideBuilder::write(const std::string& path) const {
    std::vector<std::uint8_t> out = bytes();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot create " + path);
    // fclose runs even after a short write. A failure of either throws, and a partly written file
    // may then remain.
    bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    ok = std::fclose(file) == 0 && ok;
    if (!ok) throw std::runtime_error("cannot write " + path);
}

// Uses the default header: level 2, little-endian, 639 by 479, with a Counted fill.
std::vector<std::uint8_t> filled_slide(int colour) {
    SlideBuilder b;
    return b.colour(colour).fill({{0, 0}, {639, 0}, {639, 479}, {0, 479}}).end().bytes();
}

std::vector<std::uint8_t> library_of(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& slides) {
    const char signature[] = "AutoCAD Slide Library 1.0\r\n\x1a";
    std::vector<std::uint8_t> out(32, 0);
    std::memcpy(out.data(), signature, sizeof signature - 1);
    // The first slide starts after the header, all entries and the end entry. With two slides that
    // is 32 + 36 × 3 = 140, and the second starts at 140 plus the size of the first.
    auto offset = static_cast<std::uint32_t>(32 + 36 * (slides.size() + 1));
    for (const auto& [name, data] : slides) {
        std::uint8_t entry[36] = {};
        // Names are cut to 32 bytes; a name of exactly 32 bytes gets no zero after it.
        std::memcpy(entry, name.data(), name.size() < 32 ? name.size() : 32);
        for (int i = 0; i < 4; ++i) entry[32 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
        out.insert(out.end(), entry, entry + 36);
        offset += static_cast<std::uint32_t>(data.size());
    }
    out.insert(out.end(), 36, 0);
    for (const auto& slide : slides) out.insert(out.end(), slide.second.begin(), slide.second.end());
    return out;
}

SlideBuilder mixed_slide(long records, unsigned seed) {
    SlideBuilder slide;
    slide.high_x = 4095;
    slide.high_y = 3071;
    // Eight bytes per record is an estimate used only to size the reservation.
    slide.body.reserve(static_cast<std::size_t>(records) * 8);
    unsigned state = seed;
    // A linear congruential step that drops the low 8 bits before taking the remainder. The same
    // seed always gives the same slide.
    auto next = [&](unsigned range) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 8) % range);
    };
    // Runs records - 1 times, one random kind per pass, before the closing end. With records of 1
    // or less, only the end record is written. A fill pass adds several fill records.
    for (long i = 0; i < records - 1; ++i) {
        switch (next(10)) {
            case 0: slide.colour(next(16)); break;
            case 1: slide.offset_vector(next(41) - 20, next(41) - 20, next(41) - 20, next(41) - 20); break;
            case 2: slide.common_endpoint(next(41) - 20, next(41) - 20); break;
            case 3: {
                int x = next(4000), y = next(3000);
                slide.fill({{x, y}, {x + 40, y}, {x + 20, y + 50}}, (i & 1) ? FillStyle::Current : FillStyle::Counted);
                break;
            }
            default: slide.vector(next(4096), next(3072), next(4096), next(3072)); break;
        }
    }
    slide.end();
    return slide;
}

}  // namespace navora::tools
