/*
 * These tests pin how a notification plugin that only records behaves: which operations it logs,
 * when a stored notification would fire next, what it refuses and which signal each injected
 * notice reaches. Fire times come from a virtual clock set to London, so daylight saving changes
 * can be checked without waiting. A one-off fires once, while a daily one keeps its local clock
 * time even when a day lasts 23 or 25 hours. The last test covers the process-wide slot that holds
 * the current plugin, which has to be reset around use because tests share it.
 */
#include "runtime/notifications/RecordingNotifications.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/notifications/DailyRepeat.h"
#include "runtime/notifications/LocalNotifications.h"
#include "runtime/time/Clock.h"
#include "tests/support/LocalTime.h"

using rt::LocalNotification;
using rt::NotificationNotice;
using rt::RecordingNotifications;
using Op = rt::RecordingNotifications::Operation;

using frettle_test::at;
using frettle_test::HOUR;

namespace {

// The delay is in seconds from the moment of scheduling, and the record repeats daily unless the
// caller says otherwise.
LocalNotification record(std::int64_t delay,
                         rt::RepeatInterval repeat = rt::RepeatInterval::Daily) {
    LocalNotification r;
    r.title = "It's time to start Frettle";
    r.delaySeconds = delay;
    r.repeat = repeat;
    return r;
}

// The plugin keeps a pointer to the clock, so the clock must stay declared before it: it is then
// built first and destroyed last.
struct RecordingTest : ::testing::Test {
    rt::VirtualClock clock;
    RecordingNotifications plugin{&clock};
    void SetUp() override {
        clock.setTimeZone("Europe/London");
        // Britain's clocks go forward in the small hours of 29 March 2026, so a daily reminder set
        // on this evening crosses the change before its second firing.
        clock.setLocal(at(2026, 3, 28, 21, 0));
    }
};

TEST_F(RecordingTest, RemembersWhatIsScheduledWhenItFiresAndWhatWasCancelled) {
    plugin.initialise();
    plugin.registerForNotifications();
    plugin.schedule(1, record(1800));
    plugin.schedule(2, record(60, rt::RepeatInterval::None));
    plugin.schedule(1, record(600));  // replaces
    ASSERT_EQ(plugin.scheduled().size(), 2u);
    EXPECT_EQ(plugin.find(1)->record.delaySeconds, 600);
    EXPECT_EQ(plugin.find(1)->scheduledAtMs, clock.epochMs());
    // Scheduling an id again restarts its delay from the current clock: 600 seconds after 21:00
    // gives 21:10, and nothing is left of the earlier 1800.
    EXPECT_EQ(plugin.find(1)->fireAtMs, clock.epochMs() + 600 * 1000);
    plugin.cancel(2);
    // Nothing was ever scheduled as 5, yet the cancel does not throw and is still recorded.
    plugin.cancel(5);
    EXPECT_EQ(plugin.find(2), nullptr);
    plugin.cancelAll();
    EXPECT_TRUE(plugin.scheduled().empty());
    // Id 1 was still scheduled when cancelAll ran but is not listed here: this list holds ids
    // cancelled one by one, while cancelAll appears just in the operation log.
    EXPECT_EQ(plugin.cancelled(), (std::vector<int>{2, 5}));
    EXPECT_EQ(plugin.operations(),
              (std::vector<std::string>{"initialise", "register", "schedule 1", "schedule 2",
                                        "schedule 1", "cancel 2", "cancel 5", "cancelAll"}));
}

TEST_F(RecordingTest, ADailyOneRepeatsAtTheSameLocalTimeAndAOneOffDoesNot) {
    plugin.schedule(1, record(1800));
    plugin.schedule(2, record(1800, rt::RepeatInterval::None));
    const std::int64_t first = plugin.find(1)->fireAtMs;
    // The search is strictly after the given time: one millisecond before the first firing finds
    // that firing, while the firing time itself finds the following one.
    EXPECT_EQ(plugin.nextFireAfter(1, first - 1), first);
    // From 21:30 winter time on the 28th to 21:30 summer time on the 29th is 23 hours. Adding a
    // fixed 24 hours would land on 22:30.
    const std::int64_t second = *plugin.nextFireAfter(1, first);
    EXPECT_EQ(second - first, 23 * HOUR) << "the clocks go forward that night";
    EXPECT_EQ(clock.toLocal(second).hour, 21);
    EXPECT_EQ(clock.toLocal(second).minute, 30);
    EXPECT_EQ(*plugin.nextFireAfter(1, second) - second, 24 * HOUR);
    EXPECT_EQ(plugin.nextFireAfter(2, first - 1), first);
    // A one-off has no firing after its own, and an unknown id has none at all; both give an empty
    // result instead of an error.
    EXPECT_FALSE(plugin.nextFireAfter(2, first));
    EXPECT_FALSE(plugin.nextFireAfter(9, first));
}

TEST_F(RecordingTest, AnyOperationCanBeMadeToFail) {
    for (Op op : {Op::Initialise, Op::Register, Op::Schedule, Op::Cancel, Op::CancelAll}) {
        // A fresh plugin for each operation keeps one injected failure from affecting the next
        // case. The arguments used below are valid, so a throw can only come from failOn.
        RecordingNotifications p{&clock};
        p.failOn(op, "refused");
        auto call = [&] {
            switch (op) {
                case Op::Initialise:
                    p.initialise();
                    break;
                case Op::Register:
                    p.registerForNotifications();
                    break;
                case Op::Schedule:
                    p.schedule(1, record(1));
                    break;
                case Op::Cancel:
                    p.cancel(1);
                    break;
                case Op::CancelAll:
                    p.cancelAll();
                    break;
            }
        };
        EXPECT_THROW(call(), rt::NotificationError);
        p.succeedOn(op);
        EXPECT_NO_THROW(call());
    }
    RecordingNotifications failing{&clock};
    failing.failOn(Op::Initialise, "no service");
    EXPECT_THROW(failing.initialise(), rt::NotificationError);
    // A failed initialise has a lasting effect besides the exception: the plugin then reports
    // itself as unsupported.
    EXPECT_FALSE(failing.supported());
}

// A negative delay, a negative id and a repeat value of 2 are each refused with an exception, and
// a refused record leaves nothing behind in the schedule.
TEST_F(RecordingTest, RefusesRecordsNoPlatformCouldKeep) {
    EXPECT_THROW(plugin.schedule(1, record(-1)), rt::NotificationError);
    EXPECT_THROW(plugin.schedule(-2, record(1)), rt::NotificationError);
    EXPECT_THROW(plugin.schedule(1, record(1, static_cast<rt::RepeatInterval>(2))),
                 rt::NotificationError);
    EXPECT_TRUE(plugin.scheduled().empty());
}

TEST_F(RecordingTest, PermissionIsWhatTheUserSaid) {
    plugin.setPermissionGranted(false);
    // Being denied permission is not an error: registering returns normally and registered() stays
    // false. The answer is read again at each registration, so a later grant takes effect.
    plugin.registerForNotifications();
    EXPECT_FALSE(plugin.registered());
    plugin.setPermissionGranted(true);
    plugin.registerForNotifications();
    EXPECT_TRUE(plugin.registered());
}

TEST_F(RecordingTest, InjectedNoticesReachTheirOwnSignal) {
    std::vector<NotificationNotice> shown, selected, general;
    auto a = plugin.shownNotice().connect([&](const NotificationNotice& n) { shown.push_back(n); });
    auto b = plugin.selectedNotice().connect(
        [&](const NotificationNotice& n) { selected.push_back(n); });
    auto c =
        plugin.generalNotice().connect([&](const NotificationNotice& n) { general.push_back(n); });
    // Notices can be injected for ids that were never scheduled, and they arrive before the call
    // returns, so the lists can be checked at once.
    plugin.injectShown(1, "Frettle 9.30pm");
    plugin.injectSelected(1);
    plugin.injectGeneral("closed", 3, "reason 1");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].type, "shown");
    EXPECT_EQ(shown[0].data, "Frettle 9.30pm");
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].type, "selected");
    EXPECT_EQ(selected[0].id, 1);
    ASSERT_EQ(general.size(), 1u);
    EXPECT_EQ(general[0].type, "closed");
    EXPECT_EQ(general[0].id, 3);
}

TEST(DailyRepeat, FindsTheNextSameClockTimeOnLaterDays) {
    rt::VirtualClock clock;
    clock.setTimeZone("Europe/London");
    // The clocks go back early on 25 October 2026, the night after this first firing, so the
    // repeats below fall under a different UTC offset from the first.
    const std::int64_t first = clock.fromLocal(at(2026, 10, 24, 21, 30));
    struct Case {
        rt::LocalDateTime after;
        int day, month;
    };
    // A case whose time of day is before 21:30 gives the same date, and one at or after it gives
    // the next date: 08:00 on the 26th finds the 26th, but 22:00 on the 31st finds 1 November.
    const Case cases[] = {
        {at(2026, 10, 24, 21, 0), 24, 10},   // before the first: the first
        {at(2026, 10, 24, 21, 30), 25, 10},  // strictly after
        {at(2026, 10, 26, 8, 0), 26, 10},    // later the same day
        {at(2026, 10, 31, 22, 0), 1, 11},    // over a month's end
    };
    for (const Case& c : cases) {
        const rt::LocalDateTime next =
            clock.toLocal(rt::DailyRepeat::nextAfter(clock, first, clock.fromLocal(c.after)));
        EXPECT_EQ(next.day, c.day);
        EXPECT_EQ(next.month, c.month);
        EXPECT_EQ(next.hour, 21);
        EXPECT_EQ(next.minute, 30);
    }
    // The clocks go back that night: 25 hours to the next one.
    EXPECT_EQ(rt::DailyRepeat::nextAfter(clock, first, first) - first, 25 * HOUR);
}

TEST(LocalNotificationsSlot, StartsRecordingAndTakesWhatIsInstalled) {
    // The slot outlives a single test, so it is reset first to drop whatever was installed before,
    // and again at the end so that this test's plugin does not stay current for later ones.
    rt::LocalNotifications::reset();
    auto first = rt::LocalNotifications::current();
    EXPECT_EQ(first->name(), "recording");
    // Asking again returns the same object, so state recorded through one call to current() is
    // visible through the next.
    EXPECT_EQ(rt::LocalNotifications::current(), first);
    auto mine = std::make_shared<RecordingNotifications>();
    rt::LocalNotifications::install(mine);
    EXPECT_EQ(rt::LocalNotifications::current(), mine);
    rt::LocalNotifications::reset();
    EXPECT_NE(rt::LocalNotifications::current(), mine);
    rt::LocalNotifications::reset();
}

}  // namespace
