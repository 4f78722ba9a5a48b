// Running the menu shell headless with a key script and reading the text
// screens it showed: one snapshot per wait for a key.
#pragma once

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "screen/snapshot.h"
#include "support/test_support.h"

namespace navora::test {

// Keys that end the shell by Quit with "Yes".
inline const std::string QUIT_KEYS = "Esc q Down Enter";

// The colour roles of a fresh program file.
constexpr int NORMAL = 0x03, BOLD = 0x0B, HIGHLIGHT = 0x30, UNSELECTABLE = 0x01;

struct ShellScreens {
    RunResult run;
    std::vector<std::vector<std::u32string>> text;  // per snapshot: 25 rows of 80 cells
    std::vector<std::vector<std::string>> attr;     // per snapshot: 25 rows of hex attributes
    std::vector<std::string> order;                 // every snapshot's name in order: "0001.txt", "0002.png"

    std::size_t count() const { return text.size(); }
    // Row `row` of snapshot `index` (negative counts from the last), as UTF-8.
    std::string row(int index, int row) const;
    // The whole snapshot, rows joined by line feeds, as UTF-8.
    std::string screen(int index) const;
    int attribute(int index, int row, int column) const;
    // The first snapshot (from `from` on) whose screen holds `text`; -1 when none.
    int find(const std::string& text, int from = 0) const;
    bool quit_normally() const {
        return run.status == 0 && run.out.find("Navora has completed.") != std::string::npos &&
               run.out.find("keyboard interrupt") == std::string::npos;
    }
};

inline std::u32string utf8_decode(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t code = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < text.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
        }
        out += code;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

inline std::string utf8_encode(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) out += utf8_of(c);
    return out;
}

inline std::string ShellScreens::row(int index, int r) const {
    int i = index < 0 ? static_cast<int>(text.size()) + index : index;
    if (i < 0 || i >= static_cast<int>(text.size()) || r < 0 || r >= static_cast<int>(text[i].size())) return {};
    return utf8_encode(text[static_cast<std::size_t>(i)][static_cast<std::size_t>(r)]);
}

inline std::string ShellScreens::screen(int index) const {
    int i = index < 0 ? static_cast<int>(text.size()) + index : index;
    std::string out;
    if (i < 0 || i >= static_cast<int>(text.size())) return out;
    for (const auto& line : text[static_cast<std::size_t>(i)]) out += utf8_encode(line) + "\n";
    return out;
}

inline int ShellScreens::attribute(int index, int r, int column) const {
    int i = index < 0 ? static_cast<int>(attr.size()) + index : index;
    if (i < 0 || i >= static_cast<int>(attr.size())) return -1;
    const std::string& line = attr[static_cast<std::size_t>(i)][static_cast<std::size_t>(r)];
    std::size_t at = static_cast<std::size_t>(column) * 2;
    if (at + 2 > line.size()) return -1;
    return std::stoi(line.substr(at, 2), nullptr, 16);
}

inline int ShellScreens::find(const std::string& wanted, int from) const {
    for (int i = from; i < static_cast<int>(text.size()); ++i) {
        if (screen(i).find(wanted) != std::string::npos) return i;
    }
    return -1;
}

inline std::vector<std::string> lines_of_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Runs the program without arguments in `cwd`, headless, with the key script,
// and reads every text snapshot it wrote.
inline ShellScreens run_shell_with_keys(const fs::path& cwd, const std::string& keys,
                                        const std::map<std::string, std::string>& env = {},
                                        const RunOptions& how = {}) {
    fs::path snaps = cwd.parent_path() / (cwd.filename().string() + "-screens");
    fs::remove_all(snaps);
    fs::create_directories(snaps);
    RunOptions options = how;  // which program file, and how argv[0] is spelled
    options.cwd = cwd;
    options.env = env;
    options.env["NAVORA_DISPLAY"] = "headless";
    options.env["NAVORA_SNAPSHOT"] = snaps.string();
    options.env["NAVORA_KEYS"] = keys;
    ShellScreens screens;
    screens.run = run_navora({}, options);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(snaps)) {
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
        if (entry.path().extension() != ".attr") screens.order.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    std::sort(screens.order.begin(), screens.order.end());
    for (const fs::path& file : files) {
        std::vector<std::u32string> rows;
        for (const std::string& line : lines_of_file(file)) rows.push_back(utf8_decode(line));
        screens.text.push_back(rows);
        fs::path attributes = file;
        screens.attr.push_back(lines_of_file(attributes.replace_extension(".attr")));
    }
    fs::remove_all(snaps);
    return screens;
}

}  // namespace navora::test
