/*
 * Takes DesktopNotifications through whole reminder lives and checks what the user, the app and
 * systemd would get. A scheduled reminder waits for its wall-clock time, goes to the presenter and
 * is announced through a notice; the user's reply travels back only when the plug-in next pumps
 * the presenter. With systemd switched on, settled changes also become unit files and systemctl
 * calls, which a recording runner collects. Tests set up the clock or the presenter first where it
 * matters, then call start, and from there time moves only through advance.
 */
#include "runtime/notifications/DesktopNotifications.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/host/HeadlessHost.h"
#include "runtime/notifications/ReminderProcess.h"
#include "runtime/sound/RecordingSoundBackend.h"
#include "runtime/sound/SoundManager.h"
#include "runtime/util/Log.h"
#include "tests/runtime/notifications/NotificationFakes.h"
#include "tests/support/LocalTime.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using frettle_test::FakePresenter;
using frettle_test::RecordingRunner;
using rt::DesktopNotifications;
using rt::LocalNotification;
using rt::NotificationNotice;

using frettle_test::at;
using frettle_test::HOUR;
using frettle_test::MINUTE;
using frettle_test::SECOND;

namespace {

// The delay counts from the moment of scheduling: with the fixture's start at 21:00, 1800 means
// 21:30. The ticker text is what later comes back as the data of the shown and selected notices,
// while the title is what the notification displays.
LocalNotification reminder(std::int64_t delaySeconds,
                           rt::RepeatInterval repeat = rt::RepeatInterval::Daily) {
    LocalNotification r;
    r.tickerText = "Frettle 9.30pm";
    r.title = "It's time to start Frettle";
    r.iconType = "calendar";
    r.vibrate = true;
    r.playSound = true;
    r.sound = "notification.mp3";
    r.delaySeconds = delaySeconds;
    r.repeat = repeat;
    return r;
}

// The desktop plug-in on a virtual clock in London, with an in-memory notification service, a
// silent sound manager and (when asked) a systemd keeper on a /tmp folder with a recording
// runner: nothing reaches the real desktop or the user's systemd.
struct DesktopTest : ::testing::Test {
    rt::HeadlessHost host;
    frettle_test::TempDir dir;
    std::shared_ptr<FakePresenter> presenter = std::make_shared<FakePresenter>(&host.clock());
    std::shared_ptr<RecordingRunner> runner = std::make_shared<RecordingRunner>();
    rt::SoundManager sound;
    // Declared after the presenter, the runner and the sound manager it uses, so it would be
    // destroyed before them even without TearDown.
    std::unique_ptr<DesktopNotifications> desktop;
    std::vector<NotificationNotice> notices;
    std::vector<rt::Connection> connections;
    int raised = 0;
    rt::log::Capture log;

    void SetUp() override {
        // The zone comes first, because the local time on the next line is read in it.
        host.clock().setTimeZone("Europe/London");
        host.clock().setLocal(at(2026, 6, 10, 21, 0));
    }
    void TearDown() override {
        // The connections belong to signals inside the plug-in, so they go before it does. Both go
        // here, while the host, the log capture and the other members still exist.
        connections.clear();
        desktop.reset();
    }

    rt::DesktopNotificationsOptions options(bool withSystemd) {
        // Built afresh for each call, because the systemd keeper has a single owner and is moved
        // into the plug-in. The presenter and the runner are shared, so a test can still question
        // them after the plug-in is gone.
        rt::DesktopNotificationsOptions o;
        o.presenter = presenter;
        if (withSystemd)
            o.systemd = std::make_unique<rt::SystemdTimerKeeper>(rt::SystemdTimerKeeperOptions{
                .unitDirectory = dir / "systemd/user",
                .unitPrefix = "frettle-reminder-test",
                .runner = runner,
            });
        o.executable = "/opt/frettle/frettle";
        o.dataDirectory = dir / "data";
        o.iconPath = "/opt/frettle/assets/icons/clock.svg";
        o.sound = &sound;
        o.bringToFront = [this] { ++raised; };
        o.actionLabel = "Open Frettle";
        return o;
    }
    void start(bool withSystemd = false) {
        // Connecting comes after initialise, so the notices vector holds only what happens once
        // the plug-in is running. All three signals feed that one vector, which keeps their order
        // relative to each other.
        desktop = std::make_unique<DesktopNotifications>(options(withSystemd), host.runtime());
        desktop->initialise();
        for (rt::NoticeSignal* s :
             {&desktop->shownNotice(), &desktop->selectedNotice(), &desktop->generalNotice()})
            connections.push_back(
                s->connect([this](const NotificationNotice& n) { notices.push_back(n); }));
    }
    void advance(std::int64_t ms) { host.advance(static_cast<double>(ms)); }
    rt::LocalDateTime localOf(std::int64_t ms) { return host.clock().toLocal(ms); }
    // As the scheduler computes it: rounded up, so a fraction of a second past the minute.
    std::int64_t secondsUntil(int hour, int minute) {
        // The target is today's date with the given time, so it must still lie ahead; a time
        // already past gives zero or a negative count.
        rt::LocalDateTime target = host.clock().localNow();
        target.hour = hour;
        target.minute = minute;
        target.second = 0;
        target.millisecond = 0;
        // Adding 999 before the division rounds up: 1000 ms left gives 1 second and 1001 ms gives
        // 2. Rounding down could land just before the minute and so name the wrong one.
        return (host.clock().fromLocal(target) - host.clock().epochMs() + 999) / 1000;
    }
    rt::RecordingSoundBackend& played() { return *sound.recorder(); }
    // Names the unit files of reminder 1 only; the suffix brings its own dot.
    std::string unitFile(const std::string& suffix) {
        return dir / ("systemd/user/frettle-reminder-test-1" + suffix);
    }
};

TEST_F(DesktopTest, TheRunningAppShowsTheReminderAtItsTimeWithItsIconAndSound) {
    start();
    desktop->schedule(1, reminder(1800));
    // One millisecond short of 21:30, so the next step shows that the reminder comes neither early
    // nor late.
    advance(30 * MINUTE - 1);
    EXPECT_TRUE(presenter->shown.empty());
    advance(1);
    ASSERT_EQ(presenter->shown.size(), 1u);
    const rt::Presentation& p = presenter->shown[0].presentation;
    EXPECT_EQ(p.id, 1);
    EXPECT_EQ(p.title, "It's time to start Frettle");
    EXPECT_EQ(p.body, "");
    EXPECT_EQ(p.iconPath, "/opt/frettle/assets/icons/clock.svg");
    EXPECT_EQ(p.actionLabel, "Open Frettle");
    // The service is told to keep quiet and gets no sound file; otherwise the user would hear the
    // sound twice.
    EXPECT_TRUE(p.silent) << "the app plays the sound itself";
    EXPECT_EQ(p.soundFile, "");
    const rt::LocalDateTime shownAt = localOf(presenter->shown[0].atMs);
    EXPECT_EQ(shownAt.hour, 21);
    EXPECT_EQ(shownAt.minute, 30);
    EXPECT_EQ(shownAt.second, 0);

    ASSERT_EQ(played().plays().size(), 1u);
    EXPECT_EQ(fs::path(played().plays()[0].file).filename(), "notification.mp3");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].type, NotificationNotice::SHOWN);
    EXPECT_EQ(notices[0].id, 1);
    EXPECT_EQ(notices[0].data, "Frettle 9.30pm");
}

// The second reminder comes 23 hours after the first, not 24. A fixed interval of a day would show
// it at 22:30 from the 29th on.
TEST_F(DesktopTest, ADailyReminderComesBackAtTheSameLocalTimeAcrossAClockChange) {
    // London moves to summer time in the night to 29 March 2026.
    host.clock().setLocal(at(2026, 3, 28, 21, 0));
    start();
    // The user dismisses each one.
    connections.push_back(desktop->shownNotice().connect(
        [this](const NotificationNotice& n) { presenter->dismiss(n.id); }));
    desktop->schedule(1, reminder(1800));
    advance(3 * 24 * HOUR - 2 * HOUR);  // to 20:00 on the 31st, an hour lost on the way
    ASSERT_EQ(presenter->shown.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const rt::LocalDateTime t = localOf(presenter->shown[i].atMs);
        EXPECT_EQ(t.day, 28 + static_cast<int>(i));
        EXPECT_EQ(t.hour, 21);
        EXPECT_EQ(t.minute, 30);
        EXPECT_EQ(t.second, 0);
    }
    // The clock stands at 20:00 on the 31st, so that evening's reminder is still to come.
    EXPECT_EQ(localOf(*desktop->nextFireMs(1)).day, 31);
}

TEST_F(DesktopTest, AOneOffReminderFiresOnce) {
    start();
    desktop->schedule(3, reminder(60, rt::RepeatInterval::None));
    advance(2 * MINUTE);
    // Closes the notification first, so that over the next two days a second one could come only
    // from the schedule.
    presenter->dismiss(3);
    advance(2 * 24 * HOUR);
    EXPECT_EQ(presenter->shown.size(), 1u);
    EXPECT_FALSE(desktop->nextFireMs(3));
}

TEST_F(DesktopTest, TheWallClockDecidesWhenItFires) {
    start();
    desktop->schedule(1, reminder(1800));
    advance(MINUTE);
    // The clock is set ten minutes on: the reminder comes ten minutes sooner by the app's time.
    host.clock().setEpochMs(host.clock().epochMs() + 10 * MINUTE);
    // The clock reads 21:11 after the jump, and 19 minutes less a second brings it to 21:29:59.
    // Only 20 minutes of running time have passed by then, so a countdown of 30 minutes would be
    // far from done.
    advance(19 * MINUTE - SECOND);
    EXPECT_TRUE(presenter->shown.empty());
    // Leaves room for the plug-in to notice the changed clock; the check below asks for the
    // minute, not for an exact moment.
    advance(2 * MINUTE);
    ASSERT_EQ(presenter->shown.size(), 1u);
    EXPECT_EQ(localOf(presenter->shown[0].atMs).minute, 30);
    EXPECT_LE(localOf(presenter->shown[0].atMs).second, 60);
}

TEST_F(DesktopTest, AReminderSleptThroughIsNotShownLateButComesTheNextDay) {
    start();
    desktop->schedule(1, reminder(1800));
    advance(MINUTE);
    // The machine slept from 21:01 to 23:00: the monotonic clock stood still.
    host.clock().setEpochMs(host.clock().epochMs() + 119 * MINUTE);
    // At 23:00 the reminder is an hour and a half overdue. It is logged and skipped, and the next
    // one keeps its 21:30 rather than moving to the hour of waking.
    advance(2 * MINUTE);
    EXPECT_TRUE(presenter->shown.empty());
    EXPECT_TRUE(log.contains("was due"));
    const rt::LocalDateTime next = localOf(*desktop->nextFireMs(1));
    EXPECT_EQ(next.day, 11);
    EXPECT_EQ(next.hour, 21);
    EXPECT_EQ(next.minute, 30);
}

TEST_F(DesktopTest, ChoosingTheReminderRaisesTheAppAndSendsTheSelectedNotice) {
    start();
    desktop->schedule(1, reminder(0));
    // A delay of 0 is due at once but still needs the timers to run, which an advance by nothing
    // does.
    advance(0);
    ASSERT_EQ(presenter->shown.size(), 1u);
    presenter->choose(1, "token-1");
    EXPECT_EQ(raised, 0) << "replies arrive on the next pump, not at once";
    advance(DesktopNotifications::PUMP_INTERVAL_MS);
    EXPECT_EQ(raised, 1);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].type, NotificationNotice::SELECTED);
    EXPECT_EQ(notices[1].id, 1);
    EXPECT_EQ(notices[1].data, "Frettle 9.30pm");

    // The close is a reply of its own after the choice, and its reason number arrives as text in
    // the notice's data.
    presenter->dismiss(1, 2);
    advance(DesktopNotifications::PUMP_INTERVAL_MS);
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[2].type, NotificationNotice::CLOSED);
    EXPECT_EQ(notices[2].data, "reason 2");
    // Counts the pumps over a further hour: one already under way may still run, but then polling
    // has to stop.
    const int pumps = presenter->pumps;
    advance(HOUR);
    EXPECT_LE(presenter->pumps - pumps, 1) << "no polling once nothing is on the screen";
}

TEST_F(DesktopTest, ANotificationLeftOnTheScreenIsPolledBrisklyAtFirstThenCalmly) {
    start();
    desktop->schedule(1, reminder(0));
    advance(0);
    advance(DesktopNotifications::PUMP_BRISK_FOR_MS);
    const int brisk = presenter->pumps;
    // One pump for each brisk interval, less one to allow for where the first falls in the period.
    EXPECT_GE(brisk,
              DesktopNotifications::PUMP_BRISK_FOR_MS / DesktopNotifications::PUMP_INTERVAL_MS - 1);
    advance(60 * SECOND);
    // About one pump a second over the 60 seconds, with one extra allowed at the edge.
    EXPECT_LE(presenter->pumps - brisk, 61);
    presenter->choose(1);
    advance(DesktopNotifications::PUMP_CALM_INTERVAL_MS);
    EXPECT_EQ(raised, 1) << "a late click is still heard within a second";
}

TEST_F(DesktopTest, CancellingRemovesTheTimerTheNotificationOnScreenAndTheSound) {
    start();
    // Reminder 1 is on the screen when it is cancelled and reminder 2 is still waiting, so the
    // test covers both states.
    desktop->schedule(1, reminder(0));
    desktop->schedule(2, reminder(600));
    advance(0);
    ASSERT_TRUE(presenter->isOpen(1));
    // The app plays each reminder under a sound name that ends in its id, so cancelling one stops
    // just its own sound.
    EXPECT_TRUE(sound.hasSound("LocalNotification.1"));
    desktop->cancel(1);
    EXPECT_EQ(presenter->closed, (std::vector<int>{1}));
    EXPECT_FALSE(sound.hasSound("LocalNotification.1"));
    EXPECT_FALSE(desktop->nextFireMs(1));
    EXPECT_TRUE(desktop->nextFireMs(2));
    desktop->cancel(99);  // unknown: no error
    desktop->cancelAll();
    // Two days are enough for both daily reminders to return if any timer had outlived cancelAll.
    advance(2 * 24 * HOUR);
    EXPECT_EQ(presenter->shown.size(), 1u) << "only the one shown before the cancel";
    EXPECT_TRUE(sound.soundIds().empty());
}

TEST_F(DesktopTest, SchedulingAgainReplacesTheEarlierReminder) {
    start();
    desktop->schedule(1, reminder(600));
    // The same id again: only 21:20 remains, and 21:10 passes without a notification.
    desktop->schedule(1, reminder(1200));
    advance(HOUR);
    ASSERT_EQ(presenter->shown.size(), 1u);
    EXPECT_EQ(localOf(presenter->shown[0].atMs).minute, 20);
}

TEST_F(DesktopTest, TheNotificationServicePlaysTheSoundWhenTheAppCannot) {
    start();
    // The app has no such file to play, so the presentation is not silent and hands the name to
    // the service. The second reminder wants no sound at all, so it is silent and carries no file.
    // In neither case does the app play anything.
    LocalNotification missing = reminder(0);
    missing.sound = "no-such-sound.mp3";
    desktop->schedule(1, missing);
    LocalNotification quiet = reminder(0);
    quiet.playSound = false;
    desktop->schedule(2, quiet);
    advance(0);
    ASSERT_EQ(presenter->shown.size(), 2u);
    EXPECT_FALSE(presenter->shown[0].presentation.silent);
    EXPECT_EQ(fs::path(presenter->shown[0].presentation.soundFile).filename(), "no-such-sound.mp3");
    EXPECT_TRUE(presenter->shown[1].presentation.silent);
    EXPECT_EQ(presenter->shown[1].presentation.soundFile, "");
    EXPECT_TRUE(played().plays().empty());
}

TEST_F(DesktopTest, TheServiceIsOfferedTheOggFormOfTheSound) {
    start();
    // The mp3 name turns into the ogg file in the sound manager's own folder, and an empty name
    // stays empty. The swap is not made for every name: no-such-sound.mp3 in the test above keeps
    // its ending.
    EXPECT_EQ(fs::path(desktop->serviceSoundFile("notification.mp3")).filename(),
              "notification.ogg");
    EXPECT_EQ(fs::path(desktop->serviceSoundFile("notification.mp3")).parent_path(),
              fs::path(rt::SoundManager::defaultFolder()));
    EXPECT_EQ(desktop->serviceSoundFile(""), "");
}

TEST_F(DesktopTest, ANotificationTheServiceRefusesIsLoggedAndTheDailyOneComesBack) {
    start();
    presenter->failShow = "the service is busy";
    desktop->schedule(1, reminder(0));
    advance(0);
    EXPECT_TRUE(log.contains("notifications: 1 could not be shown: the service is busy"));
    // No shown notice is sent for something the user never saw.
    EXPECT_TRUE(notices.empty());
    presenter->failShow.reset();
    // The refused showing does not end the series; the next day's turn works again once the
    // presenter accepts it.
    advance(24 * HOUR);
    EXPECT_EQ(presenter->shown.size(), 1u);
}

TEST_F(DesktopTest, AShownObserverMayCancelAndRescheduleAtOnce) {
    start();
    connections.push_back(desktop->shownNotice().connect([this](const NotificationNotice& n) {
        // Runs while the plug-in is still in the middle of announcing reminder 1, and removes that
        // very record. The plug-in must not go on using it once the observer returns.
        desktop->cancelAll();
        desktop->schedule(n.id, reminder(3600));
    }));
    desktop->schedule(1, reminder(0));
    advance(0);
    EXPECT_EQ(presenter->shown.size(), 1u);
    ASSERT_TRUE(desktop->nextFireMs(1));
    // 21:00 plus 3600 seconds is 22:00. Had the plug-in put its own daily repeat back over the
    // observer's, the hour would be 21.
    EXPECT_EQ(localOf(*desktop->nextFireMs(1)).hour, 22);
}

TEST_F(DesktopTest, RecordsItCannotKeepAreRefused) {
    start();
    EXPECT_THROW(desktop->schedule(1, reminder(-1)), rt::NotificationError);
    EXPECT_THROW(desktop->schedule(-1, reminder(10)), rt::NotificationError);
    LocalNotification weekly = reminder(10);
    // A value outside the enumeration, as a badly read record could hold.
    weekly.repeat = static_cast<rt::RepeatInterval>(5);
    EXPECT_THROW(desktop->schedule(1, weekly), rt::NotificationError);
    // The refused calls left nothing behind under id 1.
    EXPECT_FALSE(desktop->nextFireMs(1));
}

TEST_F(DesktopTest, WithoutANotificationServiceItIsNotSupportedOrRegistered) {
    // Emptied before start, so that initialise already finds no service.
    presenter->server.reset();
    start();
    desktop->registerForNotifications();
    EXPECT_FALSE(desktop->supported());
    EXPECT_FALSE(desktop->registered());
    EXPECT_NE(desktop->version().find("no notification service (fake)"), std::string::npos);
    // A service that appears later is found when the app asks again.
    presenter->server = rt::NotificationServer{"late-daemon", "tests", "2.0", "1.2", {}};
    desktop->registerForNotifications();
    EXPECT_TRUE(desktop->registered());
    EXPECT_NE(desktop->version().find("late-daemon 2.0"), std::string::npos);
}

TEST_F(DesktopTest, NoReplyReachesAPluginThatIsGone) {
    start();
    desktop->schedule(1, reminder(0));
    advance(0);
    // The reply is now waiting in the presenter and would arrive on the next pump.
    presenter->choose(1);
    connections.clear();
    desktop.reset();
    // Pumps by hand, since the plug-in that would do so is gone. The presenter is shared and lives
    // on, so the waiting reply must no longer lead back to the destroyed object.
    presenter->pump();
    EXPECT_EQ(raised, 0);
    EXPECT_TRUE(sound.soundIds().empty()) << "its sounds left with it";
}

TEST_F(DesktopTest, SystemdKeepsTheReminderOnceTheChangesHaveSettled) {
    start(true);
    desktop->schedule(1, reminder(1800));
    // A re-evaluation a moment later: cancel everything, schedule the same.
    advance(SECOND);
    desktop->cancelAll();
    // One second has passed, so 1799 seconds name the same 21:30 as before. Systemd should see the
    // result once and not each step on the way.
    desktop->schedule(1, reminder(1799));
    advance(DesktopNotifications::PUMP_INTERVAL_MS);
    EXPECT_TRUE(runner->commands.empty()) << "not while changes still come";
    // No change comes in this time, so the wait runs out and the units are written. The reload
    // comes before enable and restart because systemd has to read the new files first.
    advance(5 * SECOND);
    EXPECT_EQ(runner->lines(),
              (std::vector<std::string>{"systemctl --user daemon-reload",
                                        "systemctl --user enable frettle-reminder-test-1.timer",
                                        "systemctl --user restart frettle-reminder-test-1.timer"}));
    const std::string timer = frettle_test::readFile(unitFile(".timer"));
    // The stars repeat it every day, and the zone in the entry leaves the summer time change to
    // systemd.
    EXPECT_NE(timer.find("OnCalendar=*-*-* 21:30:00 Europe/London\n"), std::string::npos) << timer;
    const std::string service = frettle_test::readFile(unitFile(".service"));
    const std::string sounds = rt::SoundManager::defaultFolder();
    // Each argument is quoted as a whole because the title and the action label contain spaces. In
    // the sum, dir / "data" is joined first, as the slash binds tighter than the plus.
    const std::string exec =
        "ExecStart=\"/opt/frettle/frettle\" \"--show-reminder\" \"--data-dir=" + dir / "data" +
        "\" \"--title=It's time to start Frettle\" "
        "\"--icon=/opt/frettle/assets/icons/clock.svg\" \"--sound=" +
        sounds + "/notification.ogg\" \"--action=Open Frettle\"\n";
    EXPECT_NE(service.find(exec), std::string::npos) << service << "\nwanted\n" << exec;

    runner->commands.clear();
    desktop->cancelAll();
    // The delay differs from the first one but names the same minute, so the units would come out
    // the same and systemctl is left alone.
    desktop->schedule(1, reminder(secondsUntil(21, 30)));
    advance(10 * SECOND);
    EXPECT_TRUE(runner->commands.empty()) << "the same daily time needs no systemctl";
}

TEST_F(DesktopTest, CancellingRemovesTheSystemdTimerToo) {
    start(true);
    desktop->schedule(1, reminder(1800));
    advance(10 * SECOND);
    // Drops the commands that set the timer up, leaving only those the cancel causes.
    runner->commands.clear();
    desktop->cancel(1);
    advance(10 * SECOND);
    EXPECT_EQ(runner->lines(), (std::vector<std::string>{
                                   "systemctl --user disable --now frettle-reminder-test-1.timer",
                                   "systemctl --user daemon-reload"}));
    EXPECT_FALSE(fs::exists(unitFile(".timer")));
    EXPECT_FALSE(fs::exists(unitFile(".service")));
}

TEST_F(DesktopTest, QuittingRightAfterAChangeStillReachesSystemd) {
    start(true);
    desktop->schedule(1, reminder(1800));
    connections.clear();
    // No time has passed, so the change has not settled yet. The destructor writes it out at once,
    // with the same three commands, and the timer file stays so that the reminder can outlive the
    // app.
    desktop.reset();
    EXPECT_EQ(runner->commands.size(), 3u);
    EXPECT_TRUE(fs::exists(unitFile(".timer")));
}

TEST_F(DesktopTest, SystemdWithoutTheAppBinaryIsAProgrammingError) {
    auto o = options(true);
    // The service unit starts this program, so a keeper without a path to it is refused on
    // construction, before anything is scheduled. A missing presenter is refused the same way,
    // with or without systemd.
    o.executable.clear();
    EXPECT_THROW(DesktopNotifications(std::move(o), host.runtime()), std::invalid_argument);
    auto none = options(false);
    none.presenter.reset();
    EXPECT_THROW(DesktopNotifications(std::move(none), host.runtime()), std::invalid_argument);
}

}  // namespace
