// Program start, the argument slots, the option flags and the dispatch of one
// operation by its letter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/command_state.h"
#include "core/result.h"

namespace navora {

// Splits the option argument in place into its letter and sets the flags of the
// modifier letters; returns the slot, which now holds only the letter.
std::string& parse_option(std::string& option_argument);

// Runs the operation of the letter in slot 1; gives the exit status that finish
// makes of its result.
int dispatch_option();

// The exit status of an operation's result, a failure written first: 0 when it
// was done, 2 when the user declined, 1 for a failure (after the usage text
// for an invalid option).
int finish(const Result<Outcome>& result);

// The usage text on standard output (write_usage), and print_usage, which then
// ends the program with status 1.
void write_usage();
[[noreturn]] void print_usage();

// Ctrl-Break: closes the graphics screen, writes the banner and the break
// message and ends the process at once with status 0.
void on_break();


// The whole program: start sequence, one operation or the shell, end handlers.
int navora_main(int argc, char** argv);

}  // namespace navora
