// Writes slides from a list of records, in either header form and either byte
// order, so that tests, benchmarks and the sample generator never depend on
// hand-edited bytes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace navora::tools {

enum class FillStyle {
    Counted,  // start record holds the vertex count n; n vertices; an end record
    Current,  // as current CAD programs write it: the count includes the end record,
              // which repeats the last vertex with its y negated
};

struct SlideBuilder {
    int level = 2;                  // 1 old form, 2 new form
    bool big_endian = false;        // new form only
    std::int16_t high_x = 639;
    std::int16_t high_y = 479;
    double aspect_ratio = 1.3333333;
    std::uint8_t type = 0x56;
    std::uint16_t hardware_fill = 2;
    std::vector<std::uint8_t> body;

    SlideBuilder& vector(int x1, int y1, int x2, int y2);
    SlideBuilder& offset_vector(int dx0, int dy0, int dx1, int dy1);
    SlideBuilder& common_endpoint(int dx, int dy);
    SlideBuilder& colour(int colour);
    SlideBuilder& fill(const std::vector<std::pair<int, int>>& vertices, FillStyle style = FillStyle::Counted);
    SlideBuilder& fill_start(int count, int y);  // single fill records, for damaged fills
    SlideBuilder& fill_record(int x, int y);
    SlideBuilder& end();
    SlideBuilder& raw(std::vector<std::uint8_t> bytes);

    std::vector<std::uint8_t> header() const;
    std::vector<std::uint8_t> bytes() const;  // header and body
    void write(const std::string& path) const;

   private:
    void put_word(int value);
};

// A library in the stored layout, written independently of the program's own
// catalog code: the 32-byte header, one 36-byte entry per slide (name, then the
// little-endian offset), the all-zero end entry, then the slides in order.
std::vector<std::uint8_t> library_of(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& slides);

// A slide whose whole 640 x 480 screen is one fill of slide colour `colour`.
std::vector<std::uint8_t> filled_slide(int colour);

// A slide of `records` mixed records (vectors, offset and common-endpoint
// vectors, colours and fills) that ends with an end record; for benchmarks.
SlideBuilder mixed_slide(long records, unsigned seed = 1);

}  // namespace navora::tools
