// The Linux front door: arguments that begin with "--". They are never option
// letters, so "navora --help FILE" cannot turn into the "-" conversion of FILE.
#pragma once

#include <string>
#include <vector>

namespace navora {

enum class LongOption {
    None,     // no argument begins with "--": the one-letter command line
    Export,   // --to or --to=FORMAT somewhere: the export command takes every argument
    Help,     // --help
    Version,  // --version
    Invalid,  // any other --word
};

struct LongOptionRequest {
    LongOption kind = LongOption::None;
    std::string word;  // the argument that decided, as typed
};

// What the arguments after the program path, as typed, ask for. --to wins over
// everything (its own options all begin with "--"), then --help, then
// --version; otherwise the first other --word is an invalid option.
LongOptionRequest find_long_option(const std::vector<std::string>& arguments);

// Whether an argument begins with "--".
bool is_long_word(const std::string& argument);

// --help: the banner and the usage text, as "?" writes them, then the long
// options, the modifier and zoom letters, the environment and the exit statuses.
void write_help();

// --version: the name and the version on one line.
void write_version();

}  // namespace navora
