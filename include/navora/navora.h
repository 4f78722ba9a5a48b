// Navora's core as another program sees it: the slide and library operations
// without the command line or the menu shell.
//
// Every operation takes a request (paths as the user would give them, with
// the extension of their role forced: ".SLB", ".SLD"), the options where it
// has any, and an Interaction that shows its steps and answers its questions;
// it returns an Outcome (Done, or Declined when a question was answered no) or
// the Failure that stopped it: an error code and the value its message quotes,
// which error_line() turns into the program's own error line. Nothing here
// prints, asks or ends the process by itself.
//
//     navora::QuietInteraction quiet;
//     auto made = navora::create_library({"MENU", {"DOOR", "WINDOW"}}, quiet);
//     if (!made) std::puts(navora::error_line(made.error()).c_str());
#pragma once

#include "convert/converters.h"
#include "core/interaction.h"
#include "core/options.h"
#include "core/result.h"
#include "export/export.h"
#include "library/library_ops.h"
