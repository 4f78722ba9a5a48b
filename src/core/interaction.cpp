#include "core/interaction.h"

#include "platform/files.h"

namespace navora {

void ConsoleInteraction::status(std::string_view text) { console_write(std::string("\n").append(text)); }

void ConsoleInteraction::progress_start(std::string_view label) { counter_start(counter_, label); }

void ConsoleInteraction::progress_show(long value) { counter_show(counter_, value); }

void ConsoleInteraction::progress_finish() { counter_finish(counter_); }

bool ConsoleInteraction::confirm_overwrite(const std::string& path) {
    console_write("\nOK to overwrite file: " + path + " (Y/N)? ");
    return ask_yes_no();
}

void ConsoleInteraction::report(const Failure& failure) {
    // The message must land on the text screen, not on a graphics screen that
    // the terminal is about to drop.
    restore_screens_now();
    console_write_error("\n" + error_line(failure) + "\n");
}

}  // namespace navora
