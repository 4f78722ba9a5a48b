#include "platform/threads.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>
#include <utility>

namespace navora {

std::thread start_helper_thread(std::function<void()> work) {
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous);  // the new thread inherits the mask
    std::thread thread;
    try {
        thread = std::thread(std::move(work));
    } catch (const std::system_error&) {
        // No thread: the caller does the work itself.
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
}

}  // namespace navora
