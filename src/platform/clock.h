// The program's clock: the milliseconds that timed waits go by, replaceable so
// that time can pass without anybody waiting for it; and a cheap coarse reading
// of the machine's clock for pacing the screen and the input.
#pragma once

namespace navora {

class Clock {
   public:
    virtual ~Clock() = default;
    // Milliseconds of a monotonic clock.
    virtual long now_milliseconds() = 0;
    // Lets `milliseconds` pass; nothing for none or fewer.
    virtual void sleep(long milliseconds) = 0;
};

// Time that passes only when it is waited for: a sleep returns at once, with
// the clock moved on by it.
class VirtualClock final : public Clock {
   public:
    long now_milliseconds() override { return now_; }
    void sleep(long milliseconds) override {
        if (milliseconds > 0) now_ += milliseconds;
    }

   private:
    long now_ = 0;
};

// The clock every timed wait goes by: the machine's, or a virtual one when
// NAVORA_CLOCK is "virtual" (for tests that run the whole program), unless
// set_program_clock has replaced it.
Clock& program_clock();

// Replaces the program's clock; nullptr gives back the one it started with.
void set_program_clock(Clock* clock);

// The machine's monotonic clock read coarsely without a system call, for
// cheap pacing checks; never for waits.
long coarse_milliseconds();

}  // namespace navora
