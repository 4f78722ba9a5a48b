// The full-screen menu shell, started when the program has no arguments.
#pragma once

namespace navora {

void run_shell();

}  // namespace navora
