// The machine's clock: monotonic milliseconds for waits and for pacing.
#pragma once

namespace navora {

// Milliseconds of a monotonic clock.
long now_milliseconds();

// The same clock read coarsely without a system call, for cheap checks.
long coarse_milliseconds();

}  // namespace navora
