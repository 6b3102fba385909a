/*
 * Checks timers and clocks on a host whose time moves only as far as a test advances it, so the
 * exact order and moment of each callback can be compared. An advance runs the timers that fall
 * due within it, one after another, with the clock set to each one's due time. The last two tests
 * cover wall time: time zones, and its step with the monotonic clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/host/HeadlessHost.h"
#include "runtime/time/Clock.h"
#include "runtime/time/Timers.h"

using namespace rt;

namespace {

TEST(Timers, FireInDueOrderThenCreationOrder) {
    HeadlessHost host;
    auto& timers = host.runtime().timers();
    std::vector<std::string> log;
    // Created first but due last. Creation order only settles the tie between the two timers due
    // at 100.
    timers.setTimeout(300, [&] { log.push_back("c300"); });
    timers.setTimeout(100, [&] { log.push_back("a100"); });
    timers.setTimeout(100, [&] { log.push_back("b100"); });
    timers.setTimeout(0, [&] { log.push_back("now"); });
    host.advance(99);
    EXPECT_EQ(log, (std::vector<std::string>{"now"}));
    host.advance(1);  // due exactly now: fires
    EXPECT_EQ(log, (std::vector<std::string>{"now", "a100", "b100"}));
    host.advance(1000);
    EXPECT_EQ(log.back(), "c300");
    EXPECT_EQ(timers.pendingCount(), 0u);
}

TEST(Timers, CallbacksSeeTheirOwnDueTime) {
    HeadlessHost host;
    std::vector<std::int64_t> at;
    auto& clock = host.clock();
    host.runtime().timers().setTimeout(250, [&] { at.push_back(clock.monotonicMs()); });
    host.runtime().timers().setTimeout(40, [&] { at.push_back(clock.monotonicMs()); });
    host.advance(1000);
    // The clock stops at 40 and at 250 on its way to 1000, so no callback sees the end of the
    // advance.
    EXPECT_EQ(at, (std::vector<std::int64_t>{40, 250}));
    EXPECT_EQ(clock.monotonicMs(), 1000);
}

TEST(Timers, RepeatingTimerKeepsItsCadence) {
    HeadlessHost host;
    std::vector<std::int64_t> at;
    auto id = host.runtime().timers().setInterval(
        1000, [&] { at.push_back(host.clock().monotonicMs()); });
    host.advance(3500);
    EXPECT_EQ(at, (std::vector<std::int64_t>{1000, 2000, 3000}));
    // The next run would be at 4000, and the cancel comes at 3500.
    host.runtime().timers().cancel(id);
    host.advance(5000);
    EXPECT_EQ(at.size(), 3u);
}

TEST(Timers, CancelFromInsideACallback) {
    HeadlessHost host;
    auto& timers = host.runtime().timers();
    int second = 0;
    TimerId later = 0;
    // Takes the id by reference, as it is assigned only on the next line. Both are due at 10, and
    // this one runs first because it was created first.
    timers.setTimeout(10, [&] { timers.cancel(later); });
    later = timers.setTimeout(10, [&] { ++second; });
    host.advance(100);
    EXPECT_EQ(second, 0);
}

TEST(Timers, TimerSetFromACallbackRunsLaterInTheSameAdvance) {
    HeadlessHost host;
    auto& timers = host.runtime().timers();
    std::vector<std::int64_t> at;
    timers.setTimeout(
        100, [&] { timers.setTimeout(50, [&] { at.push_back(host.clock().monotonicMs()); }); });
    host.advance(200);
    // 100 + 50: the inner delay counts from the outer timer's due time, not from the end of the
    // advance at 200.
    EXPECT_EQ(at, (std::vector<std::int64_t>{150}));
}

TEST(Timers, ScopedTimerCancelsWhenDropped) {
    HeadlessHost host;
    int fired = 0;
    {
        // Its scope closes before the clock moves, and the timer goes with it.
        ScopedTimer t(host.runtime().timers(),
                      host.runtime().timers().setTimeout(10, [&] { ++fired; }));
        EXPECT_TRUE(t.pending());
    }
    host.advance(100);
    EXPECT_EQ(fired, 0);
}

TEST(Clocks, LocalTimeFollowsTheZoneIncludingDaylightSaving) {
    VirtualClock clock;
    // Comes before setLocal(), which reads the wall time in the zone that is set.
    clock.setTimeZone("Australia/Sydney");
    // 2026-01-15 09:30 in Sydney is summer time (UTC+11).
    clock.setLocal({2026, 1, 15, 9, 30, 0, 0});
    LocalDateTime summer = clock.localNow();
    EXPECT_EQ(summer.hour, 9);
    EXPECT_EQ(summer.minute, 30);
    EXPECT_EQ(summer.utcOffsetMinutes, 11 * 60);
    // The same wall time in July is standard time (UTC+10).
    clock.setLocal({2026, 7, 15, 9, 30, 0, 0});
    EXPECT_EQ(clock.localNow().utcOffsetMinutes, 10 * 60);
    // Changing the zone keeps the instant and moves the local time.
    std::int64_t instant = clock.epochMs();
    clock.setTimeZone("UTC");
    EXPECT_EQ(clock.epochMs(), instant);
    // 09:30 on 15 July less ten hours is 23:30 on the 14th.
    EXPECT_EQ(clock.localNow().hour, 23);
    EXPECT_EQ(clock.localNow().day, 14);
}

TEST(Clocks, WallClockMovesWithTheMonotonicClock) {
    HeadlessHost host;
    auto start = host.clock().epochMs();
    host.advance(90'000);
    EXPECT_EQ(host.clock().epochMs() - start, 90'000);
    EXPECT_EQ(host.clock().monotonicMs(), 90'000);
}

}  // namespace
