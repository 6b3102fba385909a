/*
 * Exercises a model that holds a daily period, given as a local start time and a length in
 * seconds, and that reports once a second whether the period is on and how long until the next
 * one. The host supplies two clocks: the wall clock decides the daily window, while the monotonic
 * clock measures a period that was explicitly started. Tests usually choose a period, line the
 * wall clock up with the coming tick, advance the host, and then inspect the signal data collected
 * by the fixture.
 */
#include "src/model/Frettle.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/host/HeadlessHost.h"
#include "src/core/AppComponent.h"
#include "src/core/Registries.h"
#include "src/event/AppEvent.h"
#include "tests/support/LocalTime.h"

using namespace frettle;

using frettle_test::at;
using frettle_test::DAY_S;
using frettle_test::MINUTE;
using frettle_test::SECOND;

namespace {

// Members are destroyed in reverse order, so the model goes before the dispatcher and the host it
// runs on. Ticks are stored as copies because the model reuses one data object for every signal;
// the stored pointers serve only to compare identity.
struct FrettleTest : ::testing::Test {
    rt::HeadlessHost host;
    DispatcherPtr dispatcher = std::make_shared<rt::EventDispatcher>();
    std::unique_ptr<Frettle> frettle;
    std::vector<FrettleSignalData> ticks;
    std::vector<const FrettleSignalData*> sent;

    void SetUp() override {
        // The registries are shared by all tests in the process, so they are emptied before the
        // model registers itself and again after it is gone.
        AppComponent::clearRegistries();
        // The clock-change cases depend on the daylight saving days of this zone.
        host.clock().setTimeZone("Europe/London");
        host.clock().setLocal(at(2026, 6, 10, 12, 0));
        frettle = std::make_unique<Frettle>(dispatcher);
        frettle->frettleSignal().add([this](const FrettleSignalData& d) {
            ticks.push_back(d);
            sent.push_back(&d);
        });
    }
    void TearDown() override {
        // The model may already be gone, as one test destroys it during a tick. Another calls
        // release itself, so a second release has to be harmless.
        if (frettle) frettle->release();
        frettle.reset();
        AppComponent::clearRegistries();
    }
    // Sets the wall clock without touching the monotonic clock or the timer's cadence.
    void setLocal(const rt::LocalDateTime& l) { host.clock().setLocal(l); }
    // Puts the wall clock so that the next tick happens at exactly `l`.
    void nextTickAt(const rt::LocalDateTime& l) {
        // Ticks are taken to fall on whole seconds of the monotonic clock. At 2300 ms the next one
        // is 700 ms away, so the wall clock is set 700 ms before the wanted time and reaches it as
        // the tick fires. Exactly on a second, the wait is a full 1000 ms.
        std::int64_t untilTick = SECOND - host.clock().monotonicMs() % SECOND;
        host.clock().setEpochMs(host.clock().fromLocal(l) - untilTick);
    }
    void advance(std::int64_t ms) { host.advance(static_cast<double>(ms)); }
};

TEST_F(FrettleTest, RegistersAsFrettleAndStartsWithoutAPeriod) {
    EXPECT_EQ(AppComponent::getModel(ModelList::FRETTLE), frettle.get());
    EXPECT_FALSE(frettle->frettle().isSet());
    EXPECT_EQ(frettle->duration(), 900u);
    EXPECT_FALSE(frettle->frettleStarted());
    EXPECT_FALSE(frettle->isFrettle());
    // Zero is also the answer while a window is on, so it does not by itself mean that a period
    // has been chosen.
    EXPECT_EQ(frettle->timeUntilFrettle(), 0);
}

TEST_F(FrettleTest, SetFrettleCopiesTheTimeAndAnnouncesIt) {
    std::vector<std::pair<Time, int>> heard;
    auto c = dispatcher->connect(AppEvent::FRETTLE_UPDATED, [&](rt::Event& e) {
        auto& app = e.as<AppEvent>();
        heard.emplace_back(app.requireData().get<Time>("frettle"),
                           app.requireData().get<int>("duration"));
        EXPECT_EQ(app.appComponent(), frettle.get());
    });
    Time chosen(21, 30);
    frettle->setFrettle(chosen, 600);
    // Changing the caller's object afterwards must not reach the model. The same is checked below
    // for the object that getFrettle returns.
    chosen.hours = 3;
    EXPECT_EQ(frettle->frettle(), Time(21, 30));
    EXPECT_EQ(frettle->duration(), 600u);
    Time copy = frettle->getFrettle();
    copy.minutes = 0;
    EXPECT_EQ(frettle->frettle().minutes, 30);
    EXPECT_EQ(copy, Time(21, 0));

    // A length of 0 is stored as 300, and the event carries the stored length, not the requested
    // one.
    frettle->setFrettle(Time(8, 0), 0);
    EXPECT_EQ(frettle->duration(), 300u);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], (std::pair<Time, int>{Time(21, 30), 600}));
    EXPECT_EQ(heard[1], (std::pair<Time, int>{Time(8, 0), 300}));
}

// One moment checked against one period. The name becomes part of the test's name, so it has to be
// unique and made of letters and digits; timeUntil is in seconds.
struct WindowCase {
    const char* name;
    int setH, setM;
    unsigned duration;
    rt::LocalDateTime now;
    bool inside;
    int timeUntil;
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class FrettleWindow : public FrettleTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(FrettleWindow, IsFrettleAndTimeUntilFrettle) {
    const WindowCase& c = GetParam();
    frettle->setFrettle(Time(c.setH, c.setM), c.duration);
    // The direct calls are checked with the wall clock at exactly this moment. The clock is then
    // moved back a little so that the tick also lands on it.
    setLocal(c.now);
    EXPECT_EQ(frettle->isFrettle(), c.inside);
    EXPECT_EQ(frettle->timeUntilFrettle(), c.timeUntil);
    // The tick publishes the same answer.
    nextTickAt(c.now);
    advance(SECOND);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.back().isFrettle, c.inside);
    EXPECT_EQ(ticks.back().timeUntilFrettle, c.timeUntil);
}

// The start belongs to the window and the end does not: 21:30 plus 900 seconds is on at 21:44:59
// and off at 21:45:00. The time until the next start is still 0 at the end itself, and from the
// following second it counts to tomorrow: 86400 - 901 = 85499 seconds at 21:45:01.
INSTANTIATE_TEST_SUITE_P(
    Frettle, FrettleWindow,
    ::testing::Values(
        WindowCase{"OneSecondBefore", 21, 30, 900, at(2026, 6, 10, 21, 29, 59), false, 1},
        WindowCase{"AtTheStart", 21, 30, 900, at(2026, 6, 10, 21, 30, 0), true, 0},
        WindowCase{"LastSecond", 21, 30, 900, at(2026, 6, 10, 21, 44, 59), true, 0},
        WindowCase{"AtTheEnd", 21, 30, 900, at(2026, 6, 10, 21, 45, 0), false, 0},
        WindowCase{"OneSecondAfter", 21, 30, 900, at(2026, 6, 10, 21, 45, 1), false,
                   DAY_S - 15 * 60 - 1},
        WindowCase{"EarlyInTheDay", 21, 30, 900, at(2026, 6, 10, 9, 0, 0), false,
                   12 * 3600 + 30 * 60},
        // A window that began before midnight is still under way after it.
        WindowCase{"AcrossMidnightAfter", 23, 55, 900, at(2026, 6, 11, 0, 5, 0), true, 0},
        WindowCase{"AcrossMidnightBefore", 23, 55, 900, at(2026, 6, 10, 23, 58, 0), true, 0},
        WindowCase{"AcrossMidnightAtItsEnd", 23, 55, 900, at(2026, 6, 11, 0, 10, 0), false, 0},
        WindowCase{"AcrossMidnightOver", 23, 55, 900, at(2026, 6, 11, 0, 10, 1), false,
                   23 * 3600 + 44 * 60 + 59},
        WindowCase{"AcrossMidnightIntoANewMonth", 23, 55, 900, at(2026, 7, 1, 0, 1, 0), true, 0},
        WindowCase{"AcrossMidnightIntoANewYear", 23, 50, 1200, at(2027, 1, 1, 0, 9, 59), true, 0},
        WindowCase{"MidnightStart", 0, 0, 300, at(2026, 6, 10, 23, 59, 59), false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The next window keeps the chosen local clock time on the days the clocks change: it is not
// today's start plus 24 hours.
struct ClockChangeCase {
    const char* name;
    rt::LocalDateTime now;
    int timeUntil;
};

void PrintTo(const ClockChangeCase& c, std::ostream* os) { *os << c.name; }

class FrettleClockChange : public FrettleTest,
                           public ::testing::WithParamInterface<ClockChangeCase> {};

TEST_P(FrettleClockChange, NextWindowOpensAtTheChosenLocalTime) {
    const ClockChangeCase& c = GetParam();
    frettle->setFrettle(Time(21, 30), 900);
    setLocal(c.now);
    // The cases begin one second past the window's end, so the count already aims at the next
    // day's start.
    ASSERT_FALSE(frettle->isFrettle());
    EXPECT_EQ(frettle->timeUntilFrettle(), c.timeUntil);

    // Moves the wall clock by real elapsed time and fires no timers. The local time read
    // afterwards therefore shows whether the reported wait allowed for the changed offset.
    auto jump = [&](std::int64_t ms) { host.clock().setEpochMs(host.clock().epochMs() + ms); };
    jump(c.timeUntil * SECOND);
    rt::LocalDateTime local = host.clock().localNow();
    EXPECT_EQ(local.hour, 21);
    EXPECT_EQ(local.minute, 30);
    EXPECT_EQ(local.second, 0);
    EXPECT_TRUE(frettle->isFrettle());
    // The full length after the start is the excluded end, so the window is over again.
    jump(900 * SECOND);
    EXPECT_FALSE(frettle->isFrettle());
}

// The ordinary wait from 21:45:01 is 85499 seconds. The short day takes an hour off, giving 81899,
// and the long day adds one, giving 89099.
INSTANTIATE_TEST_SUITE_P(
    Frettle, FrettleClockChange,
    ::testing::Values(
        // Clocks go forward at 01:00 on 29 March 2026: that day has 23 hours.
        ClockChangeCase{"IntoSummerTime", at(2026, 3, 28, 21, 45, 1), DAY_S - 901 - 3600},
        // Clocks go back at 02:00 on 25 October 2026: that day has 25 hours.
        ClockChangeCase{"IntoWinterTime", at(2026, 10, 24, 21, 45, 1), DAY_S - 901 + 3600}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrettleTest, NextStartIsTheChosenLocalTimeTodayOrTomorrow) {
    // Without a chosen time the result is 0 and not a moment.
    EXPECT_EQ(frettle->nextStartMs(host.clock().epochMs()), 0);
    frettle->setFrettle(Time(21, 30), 900);
    struct Case {
        rt::LocalDateTime now, next;
    };
    // A start at exactly the given moment counts as the next one. During the window the answer is
    // already tomorrow's start, unlike timeUntilFrettle, which stays 0 until the window has ended.
    const std::vector<Case> cases = {
        {at(2026, 6, 10, 21, 0, 0), at(2026, 6, 10, 21, 30)},
        {at(2026, 6, 10, 21, 30, 0), at(2026, 6, 10, 21, 30)},
        {at(2026, 6, 10, 21, 31, 0), at(2026, 6, 11, 21, 30)},
        {at(2026, 3, 28, 22, 0, 0), at(2026, 3, 29, 21, 30)},
        {at(2026, 10, 24, 22, 0, 0), at(2026, 10, 25, 21, 30)},
    };
    for (const auto& c : cases) {
        // The moment is passed in, so the host's clock is used only to convert local times and
        // need not be moved.
        const std::int64_t now = host.clock().fromLocal(c.now);
        EXPECT_EQ(frettle->nextStartMs(now), host.clock().fromLocal(c.next))
            << c.now.month << "-" << c.now.day << " " << c.now.hour << ":" << c.now.minute;
    }
    // A millisecond after the start, the next one is tomorrow's.
    const std::int64_t start = host.clock().fromLocal(at(2026, 6, 10, 21, 30));
    EXPECT_EQ(frettle->nextStartMs(start + 1), host.clock().fromLocal(at(2026, 6, 11, 21, 30)));
}

TEST_F(FrettleTest, TicksOnceASecondWithTheSameDataObject) {
    frettle->setFrettle(Time(21, 30), 900);
    nextTickAt(at(2026, 6, 10, 21, 29, 58));
    advance(4 * SECOND);
    // The ticks fall at 21:29:58, 21:29:59, 21:30:00 and 21:30:01, so the window opens on the
    // third.
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_EQ(ticks[0].currentTime.second, 58);
    EXPECT_EQ(ticks[0].timeUntilFrettle, 2);
    EXPECT_FALSE(ticks[1].isFrettle);
    EXPECT_TRUE(ticks[2].isFrettle);
    EXPECT_TRUE(ticks[3].isFrettle);
    for (const auto& t : ticks) {
        EXPECT_EQ(t.frettle, Time(21, 30));
        EXPECT_EQ(t.duration, 900);
        EXPECT_FALSE(t.frettleStarted);
        // -1 marks that no period was started; being inside the window does not start one.
        EXPECT_EQ(t.frettleRemaining, -1);
    }
    // Only addresses are compared here. An observer that wants to keep a tick's values has to copy
    // them, since the next tick overwrites the object.
    for (const auto* p : sent) EXPECT_EQ(p, &frettle->frettleSignalData());
    EXPECT_EQ(ticks[3].currentTimeMs - ticks[0].currentTimeMs, 3 * SECOND);
}

TEST_F(FrettleTest, TicksWithoutAPeriodToo) {
    // The timer runs from construction and does not wait for a time to be set.
    advance(3 * SECOND);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_FALSE(ticks.back().isFrettle);
    EXPECT_EQ(ticks.back().frettle, Time());
}

// A started period lasts its full length from the start on the monotonic clock and ends at
// the first tick where that length is used up and the window is over as well.
struct StartedCase {
    const char* name;
    rt::LocalDateTime startedAt;
    rt::LocalDateTime lastStartedTick;
};

void PrintTo(const StartedCase& c, std::ostream* os) { *os << c.name; }

class FrettleStarted : public FrettleTest, public ::testing::WithParamInterface<StartedCase> {};

TEST_P(FrettleStarted, EndsWhenUsedUpAndTheWindowIsOver) {
    const StartedCase& c = GetParam();
    frettle->setFrettle(Time(21, 30), 900);
    // The tick at startedAt fires first and the period is started right after it, so the two share
    // the same moment.
    nextTickAt(c.startedAt);
    advance(SECOND);
    frettle->startFrettle();
    dispatcher->dispatchEvent(AppEvent(AppEvent::UNLOCK_ANIM_PLAYED));
    EXPECT_TRUE(frettle->unlockAnimPlayed());
    // Drops the tick from before the start. The first one kept is then a second into the period,
    // with 899 of 900 seconds left.
    ticks.clear();

    const std::int64_t last = host.clock().fromLocal(c.lastStartedTick);
    while (host.clock().epochMs() < last) advance(SECOND);
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_EQ(ticks.front().frettleRemaining, 899);
    // The tick that ends the period still reports it as started, although the model's own flag is
    // already false once that tick is over. Observers see the change one tick later.
    for (const auto& t : ticks) EXPECT_TRUE(t.frettleStarted);
    // Zero when the length runs out on the last tick, but possibly below it when the period had to
    // wait for the window's end.
    EXPECT_LE(ticks.back().frettleRemaining, 0);
    EXPECT_FALSE(frettle->frettleStarted());
    // The end of the period also clears the flag that the unlock event set.
    EXPECT_FALSE(frettle->unlockAnimPlayed());

    advance(SECOND);
    EXPECT_FALSE(ticks.back().frettleStarted);
    EXPECT_EQ(ticks.back().frettleRemaining, -1);
}

// The period ends at the later of its start plus 15 minutes and 21:45. Started at 21:25 it is used
// up at 21:40 and still runs to 21:45; started at 21:40 it runs to 21:55.
INSTANTIATE_TEST_SUITE_P(
    Frettle, FrettleStarted,
    ::testing::Values(
        StartedCase{"AtTheWindowsStart", at(2026, 6, 10, 21, 30, 0), at(2026, 6, 10, 21, 45, 0)},
        // Ten minutes late: runs on ten minutes past the window.
        StartedCase{"TenMinutesLate", at(2026, 6, 10, 21, 40, 0), at(2026, 6, 10, 21, 55, 0)},
        // Early: used up inside the window, so it waits for the window's end.
        StartedCase{"FiveMinutesEarly", at(2026, 6, 10, 21, 25, 0), at(2026, 6, 10, 21, 45, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrettleTest, RemainingCountsOnTheMonotonicClockNotTheWallClock) {
    frettle->setFrettle(Time(21, 30), 900);
    nextTickAt(at(2026, 6, 10, 21, 40, 0));
    advance(SECOND);
    frettle->startFrettle();
    advance(SECOND);
    EXPECT_EQ(ticks.back().frettleRemaining, 899);
    // The device clock jumps an hour back: the started period does not get longer.
    host.clock().setEpochMs(host.clock().epochMs() - 60 * MINUTE);
    advance(SECOND);
    EXPECT_EQ(ticks.back().frettleRemaining, 898);
    EXPECT_FALSE(ticks.back().isFrettle);
}

TEST_F(FrettleTest, ClearingTheStartedFlagEndsAStartedPeriod) {
    frettle->setFrettle(Time(21, 30), 900);
    nextTickAt(at(2026, 6, 10, 21, 31, 0));
    advance(SECOND);
    frettle->startFrettle();
    advance(SECOND);
    EXPECT_TRUE(ticks.back().frettleStarted);
    // Ends the period at once, with most of its length left and the window still open. The next
    // tick already reports -1 and the new time.
    frettle->setFrettleStarted(false);
    frettle->setFrettle(Time(7, 0), 600);
    advance(SECOND);
    EXPECT_FALSE(ticks.back().frettleStarted);
    EXPECT_EQ(ticks.back().frettleRemaining, -1);
    EXPECT_EQ(ticks.back().frettle, Time(7, 0));
}

TEST_F(FrettleTest, ReleaseStopsTheTickAndUnregisters) {
    advance(SECOND);
    ASSERT_EQ(ticks.size(), 1u);
    frettle->release();
    EXPECT_EQ(AppComponent::getModel(ModelList::FRETTLE), nullptr);
    // No pending timer may remain, since its callback would otherwise run against a released
    // model.
    EXPECT_EQ(host.runtime().timers().pendingCount(), 0u);
    advance(5 * SECOND);
    EXPECT_EQ(ticks.size(), 1u);
}

TEST_F(FrettleTest, AnObserverMayDestroyTheModelDuringATick) {
    frettle->setFrettle(Time(21, 30), 900);
    nextTickAt(at(2026, 6, 10, 21, 50, 0));
    advance(SECOND);
    // Started outside the window, so the model is destroyed in the middle of a tick that has a
    // running period to deal with.
    frettle->startFrettle();
    bool later = false;
    // This destroys the model and its signal while that signal is still calling observers. Nothing
    // after the callback may touch either of them, and the observer added next must not be called.
    frettle->frettleSignal().add([this](const FrettleSignalData&) { frettle.reset(); });
    auto c = frettle->frettleSignal().connect([&](const FrettleSignalData&) { later = true; });
    advance(SECOND);
    EXPECT_EQ(frettle, nullptr);
    EXPECT_FALSE(later);
    // Destruction alone, with no call to release by the test, has to cancel the timer.
    EXPECT_EQ(host.runtime().timers().pendingCount(), 0u);
}

}  // namespace
