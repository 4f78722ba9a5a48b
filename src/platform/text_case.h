// Case folding, the DOS way: ASCII letters only, whatever the locale. Names of
// files, entries and keys are matched and shown through these.
#pragma once

#include <string>
#include <string_view>

namespace navora {

constexpr char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// The same for a key code: character codes fold, other codes stay as they are.
constexpr int upper_ascii(int code) { return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code; }

inline std::string upper_ascii(std::string text) {
    for (char& c : text) c = upper_ascii(c);
    return text;
}
inline std::string lower_ascii(std::string text) {
    for (char& c : text) c = lower_ascii(c);
    return text;
}

constexpr bool same_ignoring_case(char a, char b) { return upper_ascii(a) == upper_ascii(b); }
constexpr bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!same_ignoring_case(a[i], b[i])) return false;
    }
    return true;
}

}  // namespace navora
