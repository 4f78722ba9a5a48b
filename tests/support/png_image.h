// Reading the program's indexed PNG snapshots in tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace navora::test {

struct IndexedImage {
    int width = 0;
    int height = 0;
    int palette_size = 0;
    std::vector<std::uint8_t> pixels;  // palette numbers, row by row
    std::vector<std::uint32_t> palette;  // 0xRRGGBB

    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
    // Number of dots of `colour` in the rectangle (inclusive).
    int count(int colour, int left, int top, int right, int bottom) const;
    // Number of dots that are not 0 in the rectangle (inclusive).
    int drawn(int left, int top, int right, int bottom) const;
};

// An 8-bit (or smaller) palette PNG; nothing when the file is not one.
std::optional<IndexedImage> read_indexed_png(const std::filesystem::path& path);

}  // namespace navora::test
