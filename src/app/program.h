// The command line: argv parsed once into a command, the operation of its
// option letter run with a request built from its operands, and the program's
// start and end.
#pragma once

#include <string>
#include <vector>

#include "core/options.h"
#include "core/result.h"

namespace navora {

// One command, from the program's arguments or a slideshow line: its words
// upper-cased, the program's path first, then the option letter (split from
// its modifier letters, which give the options), then the operands.
struct Command {
    std::vector<std::string> words;  // [0] the program, [1] the option letter, [2...] the operands
    Options options;

    // The option letter; '\0' for none.
    char letter() const { return words.size() > 1 && !words[1].empty() ? words[1][0] : '\0'; }
    // The number of words, the program and the option counted.
    int count() const { return static_cast<int>(words.size()); }
    // Word `index`, or empty when there are fewer.
    std::string word(int index) const { return index < count() ? words[static_cast<std::size_t>(index)] : std::string(); }
};

// The command of `words` (the program's path first). A word that begins with
// "--" in the option's place is kept whole, as no option letter.
Command parse_command(const std::vector<std::string>& words);

// The exit status of an operation's result, a failure written first: 0 when it
// was done, 2 when the user declined, 1 for a failure (after the usage text
// for an invalid option).
int finish(const Result<Outcome>& result);

// The usage text on standard output.
void write_usage();

// Ctrl-Break: closes the graphics screen, writes the banner and the break
// message and ends the process at once with status 0.
void on_break();

// The whole program: start sequence, one operation or the shell, end handlers.
int navora_main(int argc, char** argv);

}  // namespace navora
