// Builds the program's 8 x 8 font from a Linux console font (PSF 1 or 2,
// gzip-compressed, with a Unicode table): for every code of the PC character
// set it takes the glyph that the console font gives to that character.
// Writes a C++ source with the 256 glyphs and the character-set table; with
// the height 16, the 8 x 16 glyphs of the text screen alone.
//
//   make_font FONT.psf.gz OUTPUT.cpp [8|16]
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The PC character set (code page 437), each code's Unicode character; codes
// below 32 are the PC's picture characters.
const char32_t CP437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Stand-ins for characters that some console fonts lack.
const std::map<char32_t, std::vector<char32_t>> ALTERNATIVES = {
    {0x25BA, {0x25B6, 0x25B8}}, {0x25C4, {0x25C0, 0x25C2}}, {0x2219, {0x00B7}},
    {0x00A0, {0x0020}},         {0x2261, {0x2263}},         {0x20A7, {0x0050}},
    {0x2310, {0x00AC}},         {0x221E, {0x006F}},         {0x2229, {0x006E}},
};

bool read_gz(const char* path, std::vector<std::uint8_t>& out) {
    gzFile file = gzopen(path, "rb");
    if (!file) return false;
    std::uint8_t buffer[8192];
    int got;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0) out.insert(out.end(), buffer, buffer + got);
    gzclose(file);
    return got == 0;
}

std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<std::uint32_t>(p[3]) << 24;
}

// Decodes one UTF-8 sequence at p (PSF 2 tables); advances p.
char32_t utf8(const std::uint8_t*& p, const std::uint8_t* end) {
    std::uint8_t first = *p++;
    int more = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    char32_t value = more == 3 ? first & 0x07u : more == 2 ? first & 0x0Fu : more == 1 ? first & 0x1Fu : first;
    while (more-- > 0 && p < end) value = value << 6 | (*p++ & 0x3Fu);
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: make_font FONT.psf.gz OUTPUT.cpp [8|16]\n");
        return 2;
    }
    const unsigned wanted_height = argc == 4 ? static_cast<unsigned>(std::atoi(argv[3])) : 8;
    if (wanted_height != 8 && wanted_height != 16) {
        std::fprintf(stderr, "make_font: the height is 8 or 16\n");
        return 2;
    }
    std::vector<std::uint8_t> font;
    if (!read_gz(argv[1], font) || font.size() < 4) {
        std::fprintf(stderr, "make_font: cannot read %s (package console-setup-linux)\n", argv[1]);
        return 1;
    }
    std::size_t glyph_count = 0, glyph_size = 0, glyphs_at = 0, table_at = 0;
    bool psf2 = false;
    unsigned height = 0, width = 8;
    if (font[0] == 0x36 && font[1] == 0x04) {
        glyph_count = (font[2] & 1) ? 512 : 256;
        glyph_size = height = font[3];
        glyphs_at = 4;
        if (!(font[2] & 2)) glyph_count = 0;  // no Unicode table: useless here
    } else if (font.size() >= 32 && le32(font.data()) == 0x864AB572u) {
        psf2 = true;
        glyphs_at = le32(font.data() + 8);
        if (!(le32(font.data() + 12) & 1)) glyph_count = 0;
        else glyph_count = le32(font.data() + 16);
        glyph_size = le32(font.data() + 20);
        height = le32(font.data() + 24);
        width = le32(font.data() + 28);
    }
    table_at = glyphs_at + glyph_count * glyph_size;
    if (glyph_count == 0 || height != wanted_height || width != 8 || glyph_size != wanted_height || table_at > font.size()) {
        std::fprintf(stderr, "make_font: %s is not an 8 x %u console font with a Unicode table\n", argv[1], wanted_height);
        return 1;
    }

    std::map<char32_t, std::size_t> glyph_of;
    const std::uint8_t* p = font.data() + table_at;
    const std::uint8_t* end = font.data() + font.size();
    for (std::size_t glyph = 0; glyph < glyph_count && p < end; ++glyph) {
        if (!psf2) {
            while (p + 1 < end) {
                char32_t value = static_cast<char32_t>(p[0] | p[1] << 8);
                p += 2;
                if (value == 0xFFFF) break;
                if (value == 0xFFFE) continue;  // sequences follow: skipped
                glyph_of.emplace(value, glyph);
            }
        } else {
            bool in_sequence = false;
            while (p < end) {
                if (*p == 0xFF) { ++p; break; }
                if (*p == 0xFE) { ++p; in_sequence = true; continue; }
                char32_t value = utf8(p, end);
                if (!in_sequence) glyph_of.emplace(value, glyph);
            }
        }
    }

    std::FILE* out = std::fopen(argv[2], "w");
    if (!out) {
        std::fprintf(stderr, "make_font: cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(out, "// Generated at build time by tools/make_font.cpp from %s. Do not edit.\n", argv[1]);
    if (wanted_height == 16) {
        std::fprintf(out, "#include \"screen/text_raster.h\"\n\nnamespace navora {\n\n");
        std::fprintf(out, "const std::uint8_t FONT_8X16[256][16] = {\n");
    } else {
        std::fprintf(out, "#include \"screen/font8x8.h\"\n\nnamespace navora {\n\n");
        std::fprintf(out, "const std::uint8_t FONT_8X8[256][8] = {\n");
    }
    const int rows_per_glyph = static_cast<int>(wanted_height);
    int missing = 0;
    for (int code = 0; code < 256; ++code) {
        const std::uint8_t* rows = nullptr;
        std::vector<char32_t> tries{CP437[code]};
        auto alt = ALTERNATIVES.find(CP437[code]);
        if (alt != ALTERNATIVES.end()) tries.insert(tries.end(), alt->second.begin(), alt->second.end());
        for (char32_t wanted : tries) {
            auto found = glyph_of.find(wanted);
            if (found != glyph_of.end()) {
                rows = font.data() + glyphs_at + found->second * glyph_size;
                break;
            }
        }
        if (code == 0 || code == 32 || code == 255) rows = nullptr;  // blanks
        if (!rows && code != 0 && code != 32 && code != 255) ++missing;
        std::fprintf(out, "    {");
        for (int r = 0; r < rows_per_glyph; ++r) {
            std::fprintf(out, "0x%02X%s", rows ? rows[r] : 0, r < rows_per_glyph - 1 ? ", " : "");
        }
        std::fprintf(out, "},\n");
    }
    if (wanted_height == 16) {
        std::fprintf(out, "};\n\n}  // namespace navora\n");
        if (std::fclose(out) != 0) return 1;
        if (missing) std::fprintf(stderr, "make_font: %d characters not in the font (left blank)\n", missing);
        return 0;
    }
    std::fprintf(out, "};\n\nconst char32_t CP437_UNICODE[256] = {\n");
    for (int code = 0; code < 256; ++code) {
        std::fprintf(out, "%s0x%04X,%s", code % 8 ? " " : "    ", static_cast<unsigned>(CP437[code]),
                     code % 8 == 7 ? "\n" : "");
    }
    std::fprintf(out, "};\n\n}  // namespace navora\n");
    if (std::fclose(out) != 0) return 1;
    if (missing) std::fprintf(stderr, "make_font: %d characters not in the font (left blank)\n", missing);
    return 0;
}
