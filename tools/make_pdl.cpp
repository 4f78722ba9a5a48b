// Compiles the readable printer descriptions of data/printers.txt into the
// printer file NAVORA.PDL: 444-byte records one after another.
//
//   make_pdl SOURCE OUTPUT
//
// Every mistake in the source is reported with its line, and nothing is written.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "compiled_file.h"
#include "core/printer_definition.h"

namespace {

using navora::PrinterDefinition;

struct SourceError {
    int line;
    std::string message;
};

[[noreturn]] void fail(int line, const std::string& message) { throw SourceError{line, message}; }

// Maps each key to its slot in Draft::strings and string_offsets; finish packs the strings in slot
// order.
const std::map<std::string, int> STRING_SLOTS = {
    {"open", 0},         {"close", 1},    {"graphics_start", 2}, {"graphics_end", 3},
    {"band_start", 4},   {"band_end", 5}, {"page_end", 6},       {"string7", 7},
    {"string8", 8},      {"string9", 9},  {"string10", 10},
};

// The words of a line: bare words and quoted strings (escapes resolved).
std::vector<std::string> split_line(const std::string& text, int line) {
    // A "#" outside quotes ends the line; inside a quoted string it is an ordinary character.
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        char c = text[at];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++at;
            continue;
        }
        if (c == '#') break;
        if (c != '"') {
            // A bare word ends at a blank or "#", so "12#x" gives the word "12".
            std::size_t end = text.find_first_of(" \t\r#", at);
            if (end == std::string::npos) end = text.size();
            words.push_back(text.substr(at, end - at));
            at = end;
            continue;
        }
        std::string value;
        ++at;
        for (;;) {
            if (at >= text.size()) fail(line, "a string without its closing quote");
            char s = text[at++];
            if (s == '"') break;
            if (s != '\\') {
                value += s;
                continue;
            }
            if (at >= text.size()) fail(line, "a backslash at the end of the line");
            char e = text[at++];
            switch (e) {
                case 'e': value += '\x1B'; break;
                case 'r': value += '\r'; break;
                case 'n': value += '\n'; break;
                case 'f': value += '\f'; break;
                case '0': value += '\0'; break;
                case '\\': value += '\\'; break;
                case '"': value += '"'; break;
                // Exactly two hex digits must follow: "\x1b" gives byte 27.
                case 'x': {
                    if (at + 2 > text.size() || !std::isxdigit(static_cast<unsigned char>(text[at])) ||
                        !std::isxdigit(static_cast<unsigned char>(text[at + 1]))) {
                        fail(line, "\\x wants two hexadecimal digits");
                    }
                    value += static_cast<char>(std::stoi(text.substr(at, 2), nullptr, 16));
                    at += 2;
                    break;
                }
                default: fail(line, std::string("unknown escape \\") + e);
            }
        }
        // A bare word can never begin with a quote, so this leading mark tells text_of and number
        // which kind a word is. The empty string "" becomes a single quote character.
        words.push_back("\"" + value);  // the mark tells a string from a word
    }
    return words;
}

long number(const std::string& word, int line, long low, long high) {
    if (word.empty() || word[0] == '"') fail(line, "a number is wanted");
    char* end = nullptr;
    // Base 0 takes decimal, "0x" hex and leading-zero octal: "0x1B" is 27 and "010" is 8. Trailing
    // junk leaves `end` short of the terminator and is refused. On overflow strtol clamps to
    // LONG_MAX or LONG_MIN, which the range check then rejects.
    long value = std::strtol(word.c_str(), &end, 0);
    if (*end != '\0') fail(line, "not a number: " + word);
    if (value < low || value > high) {
        fail(line, word + " lies outside " + std::to_string(low) + ".." + std::to_string(high));
    }
    return value;
}

std::string text_of(const std::string& word, int line) {
    if (word.empty() || word[0] != '"') fail(line, "a quoted string is wanted");
    return word.substr(1);
}

// A placeholder is "<", up to 7 characters, ">"; the driver stops at anything else.
void check_placeholders(const std::string& text, int line) {
    // "<n>" passes, while "<>" and "<12345678>" fail. A ">" without a "<" before it is not
    // checked.
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '<') continue;
        std::size_t close = text.find('>', at + 1);
        if (close == std::string::npos) fail(line, "a \"<\" without its \">\"");
        if (close - at - 1 == 0 || close - at - 1 > 7) fail(line, "a placeholder wants 1 to 7 characters");
        at = close;
    }
    if (text.find('\xFF') != std::string::npos) fail(line, "byte 0xFF ends a control string and cannot be in one");
}

// The record is filled field by field, and the control strings are held apart until finish packs
// them. `line` is the line of "printer", and the flags mark the fields that finish requires.
struct Draft {
    PrinterDefinition record{};
    std::string strings[navora::CONTROL_STRING_COUNT];
    int line = 0;
    bool has_mode = false, has_bits = false, has_band = false, has_head = false, has_resolution = false;
};

// The whole 25-byte field is cleared first, so even a name of 24 characters is followed by a zero.
void copy_text(char* field, const std::string& text, int line, const char* what) {
    if (text.size() > 24) fail(line, std::string(what) + " has more than 24 characters");
    std::memset(field, 0, 25);
    std::memcpy(field, text.data(), text.size());
}

PrinterDefinition finish(Draft& draft) {
    PrinterDefinition& r = draft.record;
    if (!draft.has_mode || !draft.has_bits || !draft.has_band || !draft.has_head || !draft.has_resolution) {
        fail(draft.line, "a printer needs mode, bits_per_byte, band_height, head_height and resolution");
    }
    if (r.head_height < r.band_height) fail(draft.line, "head_height is smaller than band_height");
    std::uint8_t check = 0;
    // XOR of the name bytes up to the first zero: "AB" gives 0x41 ^ 0x42 = 0x03.
    for (std::size_t i = 0; i < 24 && r.name[i]; ++i) check ^= static_cast<std::uint8_t>(r.name[i]);
    r.name_check = check;
    std::size_t at = 0;
    // Filling the whole area first leaves the end byte in every byte that no string uses.
    std::memset(r.strings, navora::CONTROL_STRING_END, sizeof r.strings);
    for (int slot = 0; slot < navora::CONTROL_STRING_COUNT; ++slot) {
        const std::string& text = draft.strings[slot];
        // Each slot takes its text plus one end byte, so an unset slot still costs one byte. Texts
        // of 10 and 5 bytes get the offsets 0 and 11, and the next slot starts at 17.
        if (at + text.size() + 1 > navora::STRING_AREA_SIZE) {
            fail(draft.line, "the control strings need more than the 352 bytes of the string area");
        }
        r.string_offsets[slot] = static_cast<std::uint16_t>(at);
        std::memcpy(r.strings + at, text.data(), text.size());
        at += text.size();
        r.strings[at++] = navora::CONTROL_STRING_END;
    }
    return r;
}

std::vector<PrinterDefinition> compile(std::istream& in) {
    std::vector<PrinterDefinition> records;
    Draft draft;
    bool inside = false;
    std::string text;
    // Lines are read as a simple state machine: `inside` is true from a "printer" line up to its
    // "end".
    for (int line = 1; std::getline(in, text); ++line) {
        std::vector<std::string> words = split_line(text, line);
        if (words.empty()) continue;
        const std::string& key = words[0];
        // Requires exactly `count` values after the key.
        auto want = [&](std::size_t count) {
            if (words.size() != count + 1) fail(line, key + " takes " + std::to_string(count) + " value(s)");
        };
        if (key == "printer") {
            if (inside) fail(line, "\"printer\" before the \"end\" of the one before");
            want(1);
            // Resetting the draft keeps no field or flag from the printer before.
            draft = Draft{};
            draft.line = line;
            std::string name = text_of(words[1], line);
            if (name.empty()) fail(line, "a printer needs a name");
            copy_text(draft.record.name, name, line, "the name");
            inside = true;
            continue;
        }
        if (!inside) fail(line, "\"" + key + "\" outside a printer");
        PrinterDefinition& r = draft.record;
        if (key == "end") {
            want(0);
            records.push_back(finish(draft));
            inside = false;
        } else if (key == "note") {
            want(1);
            copy_text(r.second_text, text_of(words[1], line), line, "the note");
        } else if (key == "mode") {
            want(1);
            // Both cases of the letter are accepted, and the letter is stored as written.
            if (words[1].size() != 1 || !std::strchr("VFHPCQDSvfhpcqds", words[1][0])) {
                fail(line, "mode is one of V F H P C Q D S");
            }
            r.raster_mode = words[1][0];
            draft.has_mode = true;
        } else if (key == "bits_per_byte") {
            want(1);
            r.bits_per_byte = static_cast<std::uint8_t>(number(words[1], line, 1, 8));
            draft.has_bits = true;
        } else if (key == "band_height") {
            want(1);
            r.band_height = static_cast<std::uint8_t>(number(words[1], line, 1, 255));
            draft.has_band = true;
        } else if (key == "head_height") {
            want(1);
            r.head_height = static_cast<std::uint8_t>(number(words[1], line, 1, 255));
            draft.has_head = true;
        } else if (key == "resolution" || key == "units") {
            want(2);
            // "units" may be 0, while "resolution" must be at least 1.
            auto h = static_cast<std::int16_t>(number(words[1], line, key == "units" ? 0 : 1, 32767));
            auto v = static_cast<std::int16_t>(number(words[2], line, key == "units" ? 0 : 1, 32767));
            if (key == "resolution") {
                r.h_resolution = h;
                r.v_resolution = v;
                draft.has_resolution = true;
            } else {
                r.h_units = h;
                r.v_units = v;
            }
        } else if (key == "reverse_bits" || key == "shift_bits" || key == "or_mask" || key == "add_value" ||
                   key == "double_byte") {
            want(1);
            auto value = static_cast<std::uint8_t>(number(words[1], line, 0, key == "shift_bits" ? 7 : 255));
            if (key == "reverse_bits") r.reverse_bits = value;
            if (key == "shift_bits") r.shift_bits = value;
            if (key == "or_mask") r.or_mask = value;
            if (key == "add_value") r.add_value = value;
            if (key == "double_byte") r.double_byte = value;
        } else if (auto slot = STRING_SLOTS.find(key); slot != STRING_SLOTS.end()) {
            want(1);
            std::string value = text_of(words[1], line);
            check_placeholders(value, line);
            // A repeated key overwrites the value before it, as the numeric keys do too.
            draft.strings[slot->second] = value;
        } else {
            fail(line, "unknown field \"" + key + "\"");
        }
    }
    // End of input inside a printer is reported at that printer's "printer" line.
    if (inside) fail(draft.line, "this printer has no \"end\"");
    if (records.empty()) fail(0, "no printer records");
    return records;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_pdl SOURCE OUTPUT\n";
        return 2;
    }
    // Text mode here; split_line also skips any '\r' as a blank.
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    std::vector<PrinterDefinition> records;
    try {
        records = compile(in);
    } catch (const SourceError& error) {
        std::cerr << argv[1] << ":" << error.line << ": " << error.message << "\n";
        return 1;
    }
    std::string compiled;
    for (const PrinterDefinition& record : records) {
        // Each record is encoded to its bytes, and the records are appended one after another with
        // nothing between them.
        auto bytes = navora::encode_printer_definition(record);
        compiled.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // Only reached when the whole source compiled, so a mistake leaves the output untouched.
    return navora::tools::write_compiled_file(argv[2], compiled);
}
