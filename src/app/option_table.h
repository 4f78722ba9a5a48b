// The command line's options, each described once: the option letters with
// their usage lines, the modifier letters with the options they set, and the
// long options. The usage text, --help and the parsing are all made from here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/options.h"

namespace navora {

// An option letter (or two that share a line): the usage line's words.
struct OptionLetterRow {
    const char* shown;  // "a", "l,w"
    const char* text;
};
std::span<const OptionLetterRow> option_letter_rows();

// A modifier letter sets one option to a value.
struct ModifierEffect {
    char letter;  // upper case
    std::int16_t Options::*option;
    std::int16_t value;
};
// One line of --help: the letters as shown and what they do; a line may
// describe two letters of one option.
struct ModifierRow {
    const char* shown;  // "n", "l,h"
    const char* text;
    ModifierEffect effects[2];
};
std::span<const ModifierRow> modifier_rows();

// The options the modifier letters ask for (every other character is
// ignored): all zero but for the letters given. "L" wins over "H".
Options options_of_modifiers(std::string_view modifiers);

// A long option: its name, the value it takes (none for a flag), what it
// does (continuation lines of a long description begin with a line feed),
// and whether it is one of the export command's.
enum class LongOptionId { Help, Version, To, Output, Size, Background, Stretch, Sheet, View, Layers, LongNames, Force, Quiet };
struct LongOptionRow {
    LongOptionId id;
    const char* name;   // "--size"
    const char* value;  // "WxH"; null for a flag
    const char* text;
    bool exports;
};
std::span<const LongOptionRow> long_option_rows();

// The export command's row of that name ("--size"); null for any other word.
const LongOptionRow* export_option_named(std::string_view name);

// The export command's usage: the options with a value, then the flags.
std::string export_usage_text();

// The usage text, as "?" and an invalid option write it.
std::string usage_text();

// The sections of --help made from the tables: the modifier letters and the
// long options.
std::string modifier_help_text();
std::string long_option_help_text();

}  // namespace navora
