/*
 * Writes numbered snapshots of the screen into the directory named by NAVORA_SNAPSHOT, and only
 * when the display is headless. take_snapshot writes a PNG of the graphics screen if it is open.
 * Otherwise it writes a text file and an attribute file of the text screen recorded in
 * shown_text_screen, and if neither exists it writes nothing. write_screen_png keeps the last
 * compressed picture, so an unchanged screen is written again without compressing it.
 * cp437_to_unicode and utf8_of turn screen characters into UTF-8 text lines.
 */
#include "screen/snapshot.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <vector>

#if NAVORA_HAVE_PNG
#include <png.h>
#include <zlib.h>
#endif

#include "platform/console.h"
#include "screen/font8x8.h"
#include "screen/graphics.h"
#include "screen/presenter.h"

namespace navora {

// The text screen that take_snapshot writes when no graphics screen is open; null means there is
// no text screen to write.
const TextScreen* shown_text_screen = nullptr;

namespace {
// Raised before each snapshot is named, so the first snapshot of a run is 0001.
int snapshot_number = 0;

// Joins the number and extension onto the snapshot directory: for example, 7 and "png" give
// 0007.png, and numbers past 9999 simply grow wider.
std::string numbered(int number, const char* extension) {
    char name[32];
    std::snprintf(name, sizeof name, "%04d.%s", number, extension);
    return (std::filesystem::path(snapshot_directory()) / name).string();
}

// Each row becomes one UTF-8 line of characters plus one line of two hex digits per cell, so
// attribute 0x1F is written as "1F". A file that fails to open, a short write or a failed close
// all give false, and any file that did open is still closed.
bool write_text_files(const TextScreen& screen, const std::string& text_path, const std::string& attr_path) {
    std::FILE* text = std::fopen(text_path.c_str(), "wb");
    std::FILE* attr = std::fopen(attr_path.c_str(), "wb");
    bool ok = text && attr;
    for (int r = 0; ok && r < TEXT_ROWS; ++r) {
        std::string line, attrs;
        for (int c = 0; c < TEXT_COLUMNS; ++c) {
            line += utf8_of(cp437_to_unicode(screen.characters[r][c]));
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", screen.attributes[r][c]);
            attrs += hex;
        }
        line += '\n';
        attrs += '\n';
        ok = std::fwrite(line.data(), 1, line.size(), text) == line.size() &&
             std::fwrite(attrs.data(), 1, attrs.size(), attr) == attrs.size();
    }
    if (text && std::fclose(text) != 0) ok = false;
    if (attr && std::fclose(attr) != 0) ok = false;
    return ok;
}
}  // namespace

const std::string& snapshot_directory() {
    static const std::string directory = [] {
        const char* value = std::getenv("NAVORA_SNAPSHOT");
        if (!value || !*value || display_kind() != DisplayKind::Headless) return std::string();
        std::error_code ignored;
        std::filesystem::create_directories(value, ignored);
        return std::string(value);
    }();
    return directory;
}

void take_snapshot() {
    if (snapshot_directory().empty()) return;
    bool ok = true;
    std::string path;
    if (graphics_screen.open) {
        // The number is used up even if the write then fails.
        path = numbered(++snapshot_number, "png");
        ok = write_screen_png(path);
    } else if (shown_text_screen) {
        path = numbered(++snapshot_number, "txt");
        // The attribute file reuses the text file's number without raising it, so the two files
        // pair up by name.
        ok = write_text_files(*shown_text_screen, path, numbered(snapshot_number, "attr"));
    } else {
        return;
    }
    if (!ok) console_write_error("\nCan't write snapshot: " + path + "\n");
}

#if NAVORA_HAVE_PNG
namespace {

// The last picture compressed and its PNG bytes: a program that waits several
// times on one screen (a show waits for a key, then closes) writes each file
// from them instead of compressing the same screen again.
struct CompressedScreen {
    int width = 0, height = 0, entries = 0;
    std::vector<std::uint8_t> pixels;
    std::array<std::uint32_t, 256> palette{};
    std::vector<std::uint8_t> png;
};
CompressedScreen last_png;

void append_png_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void no_flush(png_structp) {}

// The screen as an indexed PNG in memory. Line drawings on a few colours
// compress well with run lengths alone, at a fraction of the time of the
// default compression: no row filters, zlib's run-length strategy at level 1.
bool compress_screen(const GraphicsScreen& s, int entries, std::vector<std::uint8_t>& out) {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(s.width));
    // libpng reports errors by jumping back here from any later call, and the half-built structs
    // are then freed before returning false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append_png_bytes, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_color palette[256];
    for (int i = 0; i < entries; ++i) {
        // The first 16 entries are always the fixed PC colours, and higher entries come from the
        // screen's own palette.
        std::uint32_t rgb = i < 16 ? PC_COLOURS[static_cast<std::size_t>(i)] : s.palette[static_cast<std::size_t>(i)];
        // Colours are packed as 0xRRGGBB, so 0x55FFFF gives red 0x55, green 0xFF and blue 0xFF.
        palette[i].red = static_cast<png_byte>(rgb >> 16);
        palette[i].green = static_cast<png_byte>(rgb >> 8);
        palette[i].blue = static_cast<png_byte>(rgb);
    }
    png_set_PLTE(png, info, palette, entries);
    png_write_info(png, info);
    const auto width = static_cast<std::size_t>(s.width);
    for (int y = 0; y < s.height; ++y) {
        const std::uint8_t* source = s.pixels.data() + static_cast<std::size_t>(y) * width;
        // Palette numbers beyond a 16-entry palette cannot occur there.
        auto mask = static_cast<std::uint8_t>(entries - 1);
        // With 16 entries the mask is 15, so a stray 0x1A is written as 10. With 256 entries the
        // mask is 255 and every value passes unchanged.
        for (std::size_t x = 0; x < width; ++x) row[x] = source[x] & mask;
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace
#endif

bool write_screen_png(const std::string& path) {
#if NAVORA_HAVE_PNG
    const GraphicsScreen& s = graphics_screen;
    if (s.width <= 0 || s.height <= 0 || s.pixels.size() < static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height))
        return false;
    // Any colour above 15 forces the full 256-entry palette.
    int entries = s.max_colour > 15 ? 256 : 16;
    CompressedScreen& last = last_png;
    // The palette only matters with 256 entries, because a 16-entry file always uses the fixed
    // colours.
    bool same = last.width == s.width && last.height == s.height && last.entries == entries &&
                last.pixels.size() == s.pixels.size() &&
                std::memcmp(last.pixels.data(), s.pixels.data(), s.pixels.size()) == 0 &&
                (entries == 16 || last.palette == s.palette);
    if (!same) {
        last.width = 0;  // no valid picture until the new one is complete
        if (!compress_screen(s, entries, last.png)) return false;
        last.pixels = s.pixels;
        last.palette = s.palette;
        last.width = s.width;
        last.height = s.height;
        last.entries = entries;
    }
    // The cached bytes are written whether they were just made or reused.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(last.png.data(), 1, last.png.size(), file) == last.png.size();
    return std::fclose(file) == 0 && ok;
#else
    (void)path;
    // Without libpng the warning is shown once, and success is returned so take_snapshot adds no
    // error for each snapshot.
    static bool told = false;
    if (!told) console_write_error("\nSnapshots need libpng, which this build does not have.\n");
    told = true;
    return true;
#endif
}

char32_t cp437_to_unicode(std::uint8_t code) { return CP437_UNICODE[code]; }

// Encodes one code point as one to four UTF-8 bytes: U+2591 lies between 0x800 and 0x10000, so it
// becomes E2 96 91. Code 0 becomes a space, so blank cells never write NUL bytes.
std::string utf8_of(char32_t c) {
    std::string out;
    if (c == 0) c = U' ';
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace navora
