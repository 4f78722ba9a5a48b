// What the printer tests share: a small screen of palette numbers that the
// driver reads instead of the graphics screen, records made from a few fields
// and readable control strings, and a print into memory.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/printer_definition.h"
#include "print/printer_driver.h"

namespace navora::test {

struct FakeScreen {
    int width = 0;
    int height = 0;
    std::vector<int> pixels;
    FakeScreen(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), 0) {}
    int& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
    int get(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return pixels[static_cast<std::size_t>(y * width + x)];
    }
};

inline const FakeScreen* current_fake_screen = nullptr;

inline int fake_pixel(int x, int y) { return current_fake_screen->get(x, y); }

inline PixelSource fake_source(const FakeScreen& screen) {
    current_fake_screen = &screen;
    PixelSource source;
    source.pixel = fake_pixel;
    source.max_x = screen.width - 1;
    source.max_y = screen.height - 1;
    return source;
}

// Control strings by slot; the rest of the record as given.
inline void set_strings(PrinterDefinition& record, std::initializer_list<std::string> strings) {
    std::memset(record.strings, CONTROL_STRING_END, sizeof record.strings);
    std::size_t at = 0;
    int slot = 0;
    for (const std::string& text : strings) {
        record.string_offsets[slot++] = static_cast<std::uint16_t>(at);
        std::memcpy(record.strings + at, text.data(), text.size());
        at += text.size() + 1;
    }
    for (; slot < CONTROL_STRING_COUNT; ++slot) record.string_offsets[slot] = static_cast<std::uint16_t>(at++);
}

// A record with readable strings: open "O", close "K", graphics start "G",
// graphics end "E", band start "S<W>|", band end "e", page end "P".
inline PrinterDefinition test_record(char mode, int bits, int band, int head) {
    PrinterDefinition record{};
    std::strcpy(record.name, "test");
    record.raster_mode = mode;
    record.bits_per_byte = static_cast<std::uint8_t>(bits);
    record.band_height = static_cast<std::uint8_t>(band);
    record.head_height = static_cast<std::uint8_t>(head);
    record.h_resolution = 100;
    record.v_resolution = 100;
    set_strings(record, {"O", "K", "G", "E", "S<W>|", "e", "P"});
    return record;
}

inline std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

inline std::vector<std::uint8_t> joined(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Opens the record into memory, prints the screen at the scales and orientation,
// closes with the page end; gives everything that was sent.
struct PrintResult {
    bool printed = false;
    DriverStatus status = STATUS_OK;
    std::vector<std::uint8_t> bytes;
};

inline PrintResult print_fake(const PrinterDefinition& record, const FakeScreen& screen, int x_scale = 1000,
                              int y_scale = 1000, int orientation = 0) {
    PrintResult result;
    PrinterDriver driver({&record, 1});
    EXPECT_TRUE(open_printer_memory(driver, result.bytes, 1));
    PageRequest page;
    page.screen = fake_source(screen);
    page.orientation = orientation;
    page.x_scale = x_scale;
    page.y_scale = y_scale;
    result.printed = print_screen_region(driver, page);
    result.status = driver.status;
    close_printer(driver, true);
    return result;
}

}  // namespace navora::test
