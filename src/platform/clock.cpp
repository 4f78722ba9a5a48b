#include "platform/clock.h"

#include <time.h>

namespace navora {

long now_milliseconds() {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

long coarse_milliseconds() {
    struct timespec now {};
#ifdef CLOCK_MONOTONIC_COARSE
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
#else
    ::clock_gettime(CLOCK_MONOTONIC, &now);
#endif
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

}  // namespace navora
