/*
 * Gives the program its clock: a monotonic machine clock, or the virtual clock when NAVORA_CLOCK
 * is "virtual", picked once at first use; a clock set through set_program_clock is returned
 * instead until it is set back to null.
 */
#include "platform/clock.h"

#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace navora {

namespace {

long milliseconds_of(clockid_t id) {
    struct timespec now {};
    ::clock_gettime(id, &now);
    // Whole milliseconds, the nanoseconds cut off: 2 s and 345678901 ns give 2345.
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

class MachineClock final : public Clock {
   public:
    long now_milliseconds() override { return milliseconds_of(CLOCK_MONOTONIC); }
    void sleep(long milliseconds) override {
        if (milliseconds <= 0) return;
        // An interrupted sleep goes on with the time nanosleep left in `left`.
        struct timespec left {milliseconds / 1000L, (milliseconds % 1000L) * 1000000L};
        while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
    }
};

Clock& starting_clock() {
    static MachineClock machine;
    static VirtualClock virtual_time;
    static Clock& chosen = [&]() -> Clock& {
        const char* setting = std::getenv("NAVORA_CLOCK");
        if (setting && std::string_view(setting) == "virtual") return virtual_time;
        return machine;
    }();
    return chosen;
}

Clock* replacement = nullptr;

}  // namespace

Clock& program_clock() { return replacement ? *replacement : starting_clock(); }

void set_program_clock(Clock* clock) { replacement = clock; }

long coarse_milliseconds() {
#ifdef CLOCK_MONOTONIC_COARSE
    return milliseconds_of(CLOCK_MONOTONIC_COARSE);
#else
    return milliseconds_of(CLOCK_MONOTONIC);
#endif
}

}  // namespace navora
