// Small help files made by the tests: the "*I" line, one index record per
// category with the position of its text, the end record, then the texts
// exactly as given (so a test can leave out marks or line ends).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace navora::test {

struct HelpSource {
    std::uint16_t number;
    std::string name;
    std::string text;
};

inline std::string help_file_bytes(const std::vector<HelpSource>& categories) {
    auto le = [](std::string& out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    std::string out = "*I help made by a test\n";
    std::uint32_t position = static_cast<std::uint32_t>(out.size() + (categories.size() + 1) * 36);
    for (const HelpSource& category : categories) {
        le(out, category.number, 2);
        std::string name = category.name.substr(0, 30);
        name.resize(30, '\0');
        out += name;
        le(out, position, 4);
        position += static_cast<std::uint32_t>(category.text.size());
    }
    out += std::string(32, '\0');
    le(out, 0xFFFFFFFFu, 4);
    for (const HelpSource& category : categories) out += category.text;
    return out;
}

}  // namespace navora::test
