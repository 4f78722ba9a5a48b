/*
 * Builds the 256-entry colour-index table once, on first use, and answers both lookups from it:
 * aci_rgb indexes it directly and nearest_aci searches it. Entries 10 to 249 are computed from
 * hue, saturation and value, while the others are fixed.
 */
#include "plotting/aci_colours.h"

#include <array>
#include <cmath>

namespace navora {

namespace {

// Indexes 1 to 9 are named colours; 10 to 249 run round the hue circle in
// steps of 15 degrees, ten shades a hue (five brightnesses, each full and then
// half saturated); 250 to 255 are greys from dark to white.
std::array<std::uint32_t, 256> make_table() {
    std::array<std::uint32_t, 256> table{};
    auto pack = [](double r, double g, double b) {
        // floor truncates, so 127.5 becomes 127.
        auto byte = [](double value) { return static_cast<std::uint32_t>(std::floor(value)); };
        return (byte(r) << 16) | (byte(g) << 8) | byte(b);
    };
    const std::uint32_t named[10] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                                     0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
    for (int i = 0; i < 10; ++i) table[i] = named[i];
    const double brightness[5] = {255, 165, 127, 76, 38};
    for (int index = 10; index < 250; ++index) {
        // Ten indexes per hue: 10 to 19 lie at 0 degrees, 20 to 29 at 15 degrees, and so on up to
        // 240 to 249 at 345 degrees.
        double hue = (index / 10 - 1) * 15.0;
        // Each pair of indexes shares a brightness. Index 23 gives (23 % 10) / 2 = 1, which is
        // 165, and since it is odd it is half saturated.
        double value = brightness[(index % 10) / 2];
        double saturation = index % 2 ? 0.5 : 1.0;
        // Hue, saturation and value to red, green and blue.
        double sector = hue / 60.0;
        int whole = static_cast<int>(sector);
        double part = sector - whole;
        double low = value * (1 - saturation);
        double falling = value * (1 - saturation * part);
        double rising = value * (1 - saturation * (1 - part));
        double rgb[6][3] = {{value, rising, low}, {falling, value, low}, {low, value, rising},
                            {low, falling, value}, {rising, low, value}, {value, low, falling}};
        // Hue 75 gives sector 1.25, whole 1 and part 0.25: red falls, green is full and blue is
        // low.
        const double* c = rgb[whole % 6];
        table[static_cast<std::size_t>(index)] = pack(c[0], c[1], c[2]);
    }
    const double greys[6] = {51, 91, 132, 173, 214, 255};
    for (int i = 0; i < 6; ++i) table[static_cast<std::size_t>(250 + i)] = pack(greys[i], greys[i], greys[i]);
    return table;
}

const std::array<std::uint32_t, 256>& table() {
    static const std::array<std::uint32_t, 256> colours = make_table();
    return colours;
}

}  // namespace

std::uint32_t aci_rgb(std::uint8_t index) { return table()[index]; }

// Uses the squared distance over the three channels, and the first index at the smallest distance
// wins ties. Index 0 is never a candidate, so black maps to the nearest non-black entry.
std::uint8_t nearest_aci(std::uint32_t rgb) {
    auto channel = [](std::uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); };
    int best = 7;
    long best_distance = -1;
    for (int index = 1; index < 256; ++index) {
        std::uint32_t candidate = table()[static_cast<std::size_t>(index)];
        long distance = 0;
        for (int shift : {16, 8, 0}) {
            long d = channel(rgb, shift) - channel(candidate, shift);
            distance += d * d;
        }
        if (best_distance < 0 || distance < best_distance) {
            best = index;
            best_distance = distance;
        }
    }
    return static_cast<std::uint8_t>(best);
}

}  // namespace navora
