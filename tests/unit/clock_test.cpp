// The program's clock: timed waits and the tick count go by whichever clock is
// set, and the machine's own sleeps for real.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/keyboard.h"

namespace navora {
namespace {

TEST(ClockTest, TimedWaitsAndTicksGoByTheProgramsClock) {
    VirtualClock clock;
    clock.sleep(-5);
    clock.sleep(0);
    EXPECT_EQ(clock.now_milliseconds(), 0);

    set_program_clock(&clock);
    std::uint32_t ticks = bios_tick_count();
    wait_milliseconds(10001);
    EXPECT_EQ(clock.now_milliseconds(), 10001);
    EXPECT_EQ(bios_tick_count() - ticks, 182u);  // 18.2 a second
    wait_milliseconds(-1);
    EXPECT_EQ(clock.now_milliseconds(), 10001);

    set_program_clock(nullptr);
    Clock& machine = program_clock();
    EXPECT_NE(&machine, &clock);
    long start = machine.now_milliseconds();
    machine.sleep(30);
    EXPECT_GE(machine.now_milliseconds() - start, 30);
}

}  // namespace
}  // namespace navora
