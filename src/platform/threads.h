// Helper threads of the program's own: they block every signal, so that Ctrl-C,
// SIGTERM and SIGHUP always reach the program's main thread and its clean-up.
#pragma once

#include <functional>
#include <thread>

namespace navora {

// Starts `work` on a new thread with every signal blocked; an empty thread
// when the system has no thread to give.
std::thread start_helper_thread(std::function<void()> work);

}  // namespace navora
