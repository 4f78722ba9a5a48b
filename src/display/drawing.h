// Drawing a slide for a display operation: opening it, the keys that work
// while it draws (Esc stops it, F1 shows the help), its title, the help boxes,
// printing the screen, and what one display leaves for the next.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "core/options.h"
#include "core/result.h"
#include "platform/dos_files.h"
#include "slide/renderer.h"

namespace navora {

// What a display leaves for the next one in the same run: the view of its last
// drawing, which zoom mode "5" draws in again, and whether Gyroview found a
// mouse, which the help boxes then list.
struct DisplayState {
    View view;
    bool mouse_present = false;
};

// A slide to draw: a slide file, or an entry of a slide library.
struct SlideSource {
    std::string file;                  // the slide, or the library of `entry`
    std::optional<std::string> entry;  // the entry, looked up by its base name
};

// A slide opened for drawing: its stream at the slide's first byte.
struct OpenedSlide {
    FilePtr file;
    long start = 0;       // where the slide begins in the file
    std::string name;     // the slide file's base name, or the entry's name
    std::string library;  // the library's path, for an entry
    long position = 0;    // the entry's number in its library, from 1
};

// Opens the slide (".SLD" forced), or the library (".SLB" forced) at its entry.
Result<OpenedSlide> open_slide_source(const SlideSource& source);

// How titles are made: as the command line names slides (by their base names),
// or as the shell does (an entry with its library and position,
// "LIB.SLB:DOOR(3)", written as it is).
enum class TitleForm : std::uint8_t { CommandLine, Shell };

// A drawing's title: what is written on it when names are shown, and what a
// damaged slide's message quotes.
struct SlideTitle {
    std::string written;
    std::string quoted;
};

// The title of a slide called `name`: a damaged slide is quoted by its base
// name; the command line writes that too, the shell the name as it is.
SlideTitle slide_title(const std::string& name, TitleForm form);

// Draws the slide at the stream's position at a zoom mode, watching the keys,
// and writes its title when the options show names (a drawing stopped with Esc
// included). A damaged slide or an invalid zoom closes the graphics screen.
Result<Outcome> draw_slide(std::FILE* stream, std::string_view zoom, const SlideTitle& title, const Options& options,
                           DisplayState& state);

// Prints the graphics screen through the options' port. The printer itself
// says why it failed, and closes the screen: the display then ends quietly,
// as Declined.
Result<Outcome> print_screen(const Options& options);

enum class Help : std::uint8_t { Gyroview, Drawing, Browsing };

// A help box over the drawing until a key; the screen under it comes back.
void show_help_overlay(Help kind, bool mouse_present);

}  // namespace navora
