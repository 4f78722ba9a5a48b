// Writing a new-form slide: the header for a screen of square pixels, then
// colours, vectors and fills, each in the shortest record that holds it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "slide/slide_file.h"

namespace navora {

class SlideWriter {
   public:
    // A screen of `width` × `height` pixels, both 2 to 32767.
    SlideWriter(int width, int height);

    void colour(std::uint8_t colour);
    void vector(SlidePoint from, SlidePoint to);
    // 1 to MAX_FILL_VERTICES - 1 vertices, none below y 0 (the end record takes the last place).
    void fill(std::span<const SlidePoint> vertices);
    // Ends the slide and gives its bytes.
    std::vector<std::uint8_t> finish();

    std::size_t records() const { return records_; }

   private:
    void word(int value);

    std::vector<std::uint8_t> bytes_;
    SlidePoint last_;  // where the short records start from, as a reader follows it
    int colour_ = -1;
    std::size_t records_ = 0;
};

}  // namespace navora
