/*
 * Runs the reminder scheduler against real models, a recording notification plug-in and a virtual
 * clock. A change to the period, the list of active worries or the notification switch makes the
 * scheduler evaluate again: it cancels what is pending, then schedules one daily reminder if its
 * conditions hold. The tests read the outcome from the plug-in's operations and pending records
 * and from the captured log. The models are created before the scheduler, because its first
 * evaluation runs on creation, and stored settings are written before the models, because Settings
 * loads them on creation.
 */
#include "src/model/FrettleNotifications.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/host/HeadlessHost.h"
#include "runtime/notifications/LocalNotifications.h"
#include "runtime/notifications/RecordingNotifications.h"
#include "runtime/store/Storage.h"
#include "runtime/util/Log.h"
#include "src/controller/AppController.h"
#include "src/core/AppComponent.h"
#include "src/core/Registries.h"
#include "src/event/AppEvent.h"
#include "src/model/Frettle.h"
#include "src/model/Settings.h"
#include "src/model/WorryList.h"
#include "tests/support/LocalTime.h"
#include "tests/support/TempDir.h"

using namespace frettle;
using rt::RecordingNotifications;
using Op = rt::RecordingNotifications::Operation;

using frettle_test::at;
using frettle_test::DAY_S;
using frettle_test::SECOND;

namespace {

using Ops = std::vector<std::string>;

// The models of the first start-up action, a recording plug-in and the scheduler under test,
// created in the app's order on a virtual clock in London.
struct ReminderTest : ::testing::Test {
    frettle_test::TempDir dir;
    rt::HeadlessHost host;
    std::unique_ptr<rt::Storage> storage;
    DispatcherPtr dispatcher = std::make_shared<rt::EventDispatcher>();
    std::shared_ptr<WorryList> active, archived;
    std::shared_ptr<Frettle> frettle;
    std::shared_ptr<Settings> settings;
    // Uses the host's clock, so its fire times follow the virtual time that setLocal moves. It
    // exists before start(), which lets a test make an operation fail during set-up.
    std::shared_ptr<RecordingNotifications> plugin =
        std::make_shared<RecordingNotifications>(&host.clock());
    std::shared_ptr<FrettleNotifications> notifications;
    std::shared_ptr<AppController> controller;
    rt::log::Capture log;

    // The zone is set before the local time, because 21:00 on 10 June is a different instant in
    // another zone. The storage is made current before a model exists, since Settings loads from
    // it on creation.
    void SetUp() override {
        AppComponent::clearRegistries();
        host.clock().setTimeZone("Europe/London");
        setLocal(at(2026, 6, 10, 21, 0));
        storage = std::make_unique<rt::Storage>(dir.path());
        storage->makeCurrent();
    }
    // Releases in the reverse of the creation order. Tests may leave some components unset or
    // release them early, hence the two checks; the storage closes last.
    void TearDown() override {
        for (const auto& c : std::vector<std::shared_ptr<AppComponent>>{
                 controller, notifications, settings, frettle, archived, active})
            if (c && !c->released()) c->release();
        AppComponent::clearRegistries();
        storage.reset();
    }

    void createModels() {
        active = std::make_shared<WorryList>(dispatcher);
        active->setDefaultSort(WorryList::SORT_BY_WORRY_COUNT_DESCENDING);
        active->registerModel(ModelList::WORRY_LIST);
        archived = std::make_shared<WorryList>(dispatcher);
        archived->registerModel(ModelList::ARCHIVED_WORRIES);
        frettle = std::make_shared<Frettle>(dispatcher);
        settings = std::make_shared<Settings>(dispatcher);
    }
    void start() {
        createModels();
        notifications = std::make_shared<FrettleNotifications>(dispatcher, plugin);
    }
    // A period at 21:30 and one worry, evaluated last at the current clock.
    void startWithReminderConditions() {
        start();
        // The period alone schedules nothing, as no worry exists yet. Adding the worry evaluates
        // again, so a test that counts schedules or errors should expect one from here, not two.
        frettle->setFrettle(Time(21, 30), 900);
        addWorry("the rent");
    }

    void setLocal(const rt::LocalDateTime& l) { host.clock().setLocal(l); }
    rt::LocalDateTime localOf(std::int64_t ms) { return host.clock().toLocal(ms); }
    WorryPtr addWorry(const std::string& text) {
        auto w = Worry::create();
        w->setText(text);
        active->add(w);
        return w;
    }
    void send(const std::string& type, EventData data) {
        AppEvent e(type, std::move(data));
        dispatcher->dispatchEvent(e);
    }
    // Null when no reminder is pending. Tests call it again after each evaluation instead of
    // keeping the pointer, since the record is replaced.
    const RecordingNotifications::Scheduled* reminder() const {
        return plugin->find(FrettleNotifications::REMINDER_ID);
    }
    std::vector<std::string> errorLines() const {
        std::vector<std::string> out;
        for (const auto& l : log.lines())
            if (l.rfind("ERROR:", 0) == 0) out.push_back(l);
        return out;
    }
    // Counts evaluations by the log line they write, even when nothing is scheduled. The count
    // covers the whole capture, so tests compare a value taken before with one taken after.
    std::size_t evaluations() const {
        return static_cast<std::size_t>(
            std::count_if(log.lines().begin(), log.lines().end(),
                          [](const std::string& l) { return l.rfind("updateEnabled", 0) == 0; }));
    }
    // Writes straight into the store, past the Settings model. Call it before start(), because
    // Settings reads its values on creation.
    void store(const std::string& key, rt::StoreValue value) {
        storage->local(Settings::STORE_NAME).save(key, std::move(value));
    }
};

TEST_F(ReminderTest, RegistersAsNotificationsAndSetsThePluginUpBeforeItsFirstEvaluation) {
    start();
    EXPECT_EQ(AppComponent::getModel(ModelList::NOTIFICATIONS), notifications.get());
    // The single cancelAll comes from the evaluation made on creation: it cancels first and then
    // finds nothing to schedule.
    EXPECT_EQ(plugin->operations(), (Ops{"initialise", "register", "cancelAll"}))
        << "no period and no worries yet";
    EXPECT_TRUE(notifications->pluginWorking());
    EXPECT_TRUE(notifications->registered());
    EXPECT_TRUE(
        log.contains("Notifications plug-in recording: supported true, version recording 1"));
    EXPECT_TRUE(log.contains("updateEnabled frettleSet: false hasWorries: false enabled: true"));
}

TEST_F(ReminderTest, TheReminderRecordAnnouncesThePeriodDaily) {
    startWithReminderConditions();
    ASSERT_NE(reminder(), nullptr);
    const rt::LocalNotification& r = reminder()->record;
    EXPECT_EQ(r.tickerText, "Frettle 9.30pm");
    EXPECT_EQ(r.title, "It's time to start Frettle");
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(r.iconType, "calendar");
    EXPECT_EQ(r.badgeCount, 0);
    EXPECT_TRUE(r.vibrate);
    EXPECT_TRUE(r.playSound);
    EXPECT_EQ(r.sound, "notification.mp3");
    EXPECT_EQ(r.repeat, rt::RepeatInterval::Daily);
    EXPECT_EQ(static_cast<int>(r.repeat), 4);
    EXPECT_EQ(plugin->scheduled().size(), 1u) << "one reminder, under the app's only id";
}

TEST_F(ReminderTest, EveryEvaluationCancelsEverythingBeforeItSchedules) {
    startWithReminderConditions();
    plugin->clearOperations();
    notifications->setEnabled(true);
    EXPECT_EQ(plugin->operations(), (Ops{"cancelAll", "schedule 1"}));
}

struct DelayCase {
    rt::LocalDateTime now;
    std::int64_t delay;
};

TEST_F(ReminderTest, TheDelayRunsToTheNextStartInWholeSecondsRoundedUp) {
    const DelayCase cases[] = {
        {at(2026, 6, 10, 21, 0, 0), 1800},
        {at(2026, 6, 10, 21, 31, 0), 86340},  // tomorrow's 21:30
        {at(2026, 6, 10, 21, 30, 0, 0), 0},   // not before now, so today's
        {at(2026, 6, 10, 21, 29, 59, 1), 1},  // 999 ms rounds up
        {at(2026, 6, 10, 21, 30, 0, 1), DAY_S},
        {at(2026, 6, 10, 0, 0, 0), 21 * 3600 + 1800},
    };
    startWithReminderConditions();
    for (const DelayCase& c : cases) {
        setLocal(c.now);
        notifications->setEnabled(true);
        ASSERT_NE(reminder(), nullptr);
        EXPECT_EQ(reminder()->record.delaySeconds, c.delay)
            << "at " << c.now.hour << ":" << c.now.minute << ":" << c.now.second << "."
            << c.now.millisecond;
        // Delays are whole seconds, so the fire time can miss 21:30:00 by a fraction: from
        // 21:29:59.001, 1 s ends at 21:30:00.001. Adding 999 ms absorbs a time just short, and
        // comparing only hour and minute ignores the excess.
        const rt::LocalDateTime fire = localOf(reminder()->fireAtMs + 999);
        EXPECT_EQ(fire.hour, 21);
        EXPECT_EQ(fire.minute, 30);
    }
}

// Delays are elapsed seconds, not the difference between two clock readings. From 22:00 to 21:30
// the readings differ by 23.5 hours (84600 s), but the March night is an hour shorter (81000 s)
// and the October one an hour longer (88200 s). Using 84600 would fire an hour late in March and
// an hour early in October.
TEST_F(ReminderTest, AcrossAClockChangeTheReminderStillFiresAtTheChosenLocalTime) {
    struct Case {
        rt::LocalDateTime now;
        std::int64_t delay;
        int fireDay;
    };
    const Case cases[] = {
        // London goes to summer time at 01:00 on 29 March 2026: 22.5 hours to 21:30 next day.
        {at(2026, 3, 28, 22, 0), 22 * 3600 + 1800, 29},
        // And back at 02:00 on 25 October: 24.5 hours.
        {at(2026, 10, 24, 22, 0), 24 * 3600 + 1800, 25},
    };
    startWithReminderConditions();
    for (const Case& c : cases) {
        setLocal(c.now);
        notifications->setEnabled(true);
        ASSERT_NE(reminder(), nullptr);
        EXPECT_EQ(reminder()->record.delaySeconds, c.delay);
        const rt::LocalDateTime fire = localOf(reminder()->fireAtMs);
        EXPECT_EQ(fire.day, c.fireDay);
        EXPECT_EQ(fire.hour, 21);
        EXPECT_EQ(fire.minute, 30);
    }
    // The daily repeat keeps the clock time over the change too.
    setLocal(at(2026, 3, 27, 22, 0));
    notifications->setEnabled(true);
    std::int64_t t = reminder()->fireAtMs;
    ASSERT_EQ(localOf(t).day, 28);
    // The first fire is on the 28th, so the first step crosses the change: 23 hours from 21:30 to
    // 21:30. A fixed 24-hour step would land at 22:30 on the 29th. Given a fire time, the plug-in
    // has to return the following one, not the same again.
    for (int day = 29; day <= 31; ++day) {
        t = *plugin->nextFireAfter(FrettleNotifications::REMINDER_ID, t);
        EXPECT_EQ(localOf(t).day, day);
        EXPECT_EQ(localOf(t).hour, 21);
        EXPECT_EQ(localOf(t).minute, 30);
    }
}

TEST_F(ReminderTest, OnlyAllThreeConditionsTogetherKeepAReminder) {
    start();
    for (bool period : {false, true})
        for (bool worry : {false, true})
            for (bool on : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << "period " << period << " worry " << worry << " on " << on);
                // The same models serve all eight combinations, so each step moves on from the
                // state the previous one left.
                frettle->setFrettle(period ? Time(21, 30) : Time(), 900);
                if (worry && active->size() == 0) addWorry("a worry");
                if (!worry)
                    for (const auto& w : active->getWorries()) active->remove(*w);
                // On reaching period and worry with the switch off, the switch is still on from
                // the step before. Adding the worry therefore schedules a reminder first, and this
                // call has to cancel it.
                settings->setDisableNotifications(!on);
                EXPECT_EQ(reminder() != nullptr, period && worry && on);
            }
}

TEST_F(ReminderTest, RemovingTheLastActiveWorryCancelsButArchiveChangesDoNotReEvaluate) {
    startWithReminderConditions();
    auto second = addWorry("the exam");
    ASSERT_NE(reminder(), nullptr);
    plugin->clearOperations();
    const std::size_t before = evaluations();

    // Moved into the history and deleted from it there: the archived list's announcements.
    archived->add(second->clone());
    archived->remove(*second);
    // A count change is no list change.
    auto counted = active->getWorry(*second->id());
    counted->setWorryCount(3);
    active->updateWorry(*counted);
    EXPECT_EQ(evaluations(), before);
    EXPECT_TRUE(plugin->operations().empty());
    EXPECT_NE(reminder(), nullptr);

    active->remove(*second);
    EXPECT_NE(reminder(), nullptr) << "one worry is left";
    for (const auto& w : active->getWorries()) active->remove(*w);
    EXPECT_EQ(reminder(), nullptr);
    EXPECT_EQ(plugin->operations().back(), "cancelAll");
}

TEST_F(ReminderTest, AWorryFlickedAwayInAReviewCancelsTheLastReminder) {
    startWithReminderConditions();
    // The controller turns the event into list changes: an active worry moves to the history, an
    // archived one is deleted. The second leaves the active list alone, so the same event then
    // causes no evaluation.
    controller = std::make_shared<AppController>(dispatcher);
    const WorryPtr only = active->getWorries().front();
    send(AppEvent::REMOVE_WORRY, EventData{{"worry", only}});
    EXPECT_EQ(archived->size(), 1u);
    EXPECT_EQ(reminder(), nullptr);
    const std::size_t before = evaluations();
    plugin->clearOperations();
    // Deleting it from the history.
    send(AppEvent::REMOVE_WORRY, EventData{{"worry", archived->getWorries().front()}});
    EXPECT_EQ(archived->size(), 0u);
    EXPECT_EQ(evaluations(), before);
    EXPECT_TRUE(plugin->operations().empty());
}

TEST_F(ReminderTest, TheNotificationSwitchCancelsBeforeItIsStoredAndSchedulesAgain) {
    startWithReminderConditions();
    std::vector<std::string> storedAtCancel;
    // Runs during the plug-in's operation and so sees the store as it is at that moment. The
    // switch has not been stored before, so the first cancel finds none; a 1 would mean it was
    // written before the reminder was cancelled.
    plugin->setObserver([&](const std::string& op) {
        if (op != "cancelAll") return;
        auto v = storage->local(Settings::STORE_NAME).load(Settings::DISABLE_NOTIFICATIONS);
        storedAtCancel.push_back(v ? std::to_string(std::get<std::int64_t>(*v)) : "none");
    });
    settings->setDisableNotifications(true);
    EXPECT_EQ(reminder(), nullptr);
    EXPECT_EQ(storedAtCancel, (std::vector<std::string>{"none"}))
        << "the old value is still stored";
    EXPECT_TRUE(log.contains("updateEnabled frettleSet: true hasWorries: true enabled: false"));

    // Ten minutes on, the new reminder is 20 minutes away: the delay is counted from the moment of
    // switching on.
    setLocal(at(2026, 6, 10, 21, 10));
    settings->setDisableNotifications(false);
    ASSERT_NE(reminder(), nullptr);
    EXPECT_EQ(reminder()->record.delaySeconds, 1200);
}

TEST_F(ReminderTest, ANewPeriodReschedulesToItsTime) {
    startWithReminderConditions();
    ASSERT_EQ(reminder()->record.delaySeconds, 1800);
    frettle->setFrettle(Time(22, 0), 600);
    ASSERT_NE(reminder(), nullptr);
    EXPECT_EQ(reminder()->record.delaySeconds, 3600);
    EXPECT_EQ(reminder()->record.tickerText, "Frettle 10.00pm");
    // 07:05 has passed by 21:00, so it means tomorrow: 3 hours to midnight plus 7 hours 5 minutes,
    // 36300 s. The hour in the text has no leading zero, the minutes do.
    frettle->setFrettle(Time(7, 5), 600);
    EXPECT_EQ(reminder()->record.delaySeconds, 10 * 3600 + 5 * 60);
    EXPECT_EQ(reminder()->record.tickerText, "Frettle 7.05am");
}

TEST_F(ReminderTest, ARelaunchWithAStoredPeriodAndWorriesLeavesAReminderPending) {
    {
        // A throwaway list produces the stored form of the worries. Its own dispatcher keeps its
        // announcements away from the models under test.
        auto scratch = std::make_shared<WorryList>(std::make_shared<rt::EventDispatcher>());
        auto w = Worry::create();
        w->setText("the rent");
        scratch->add(w);
        store(Settings::WORRIES, scratch->toJSON());
    }
    store(Settings::FRETTLE, std::string("21:30"));
    store(Settings::WORRY_DURATION, std::int64_t(900));
    start();
    controller = std::make_shared<AppController>(dispatcher);
    EXPECT_EQ(reminder(), nullptr) << "the stored period and lists are not read yet";

    // Starts the restore. The lists come back without an announcement, so a further evaluation,
    // which runs once the clock moves, has to pick the worries up.
    send(AppEvent::START_UP_COMPLETE, {});
    EXPECT_EQ(active->size(), 1u);
    EXPECT_EQ(reminder(), nullptr)
        << "restoring the period alone finds no worries (the lists are read silently after it)";
    host.advance(1);
    ASSERT_NE(reminder(), nullptr);
    EXPECT_EQ(reminder()->record.delaySeconds, 1800) << "evaluated at 21:00:00.001, rounded up";
}

TEST_F(ReminderTest, ARelaunchWithNotificationsSwitchedOffLeavesNoReminder) {
    {
        auto scratch = std::make_shared<WorryList>(std::make_shared<rt::EventDispatcher>());
        scratch->add(Worry::create());
        store(Settings::WORRIES, scratch->toJSON());
    }
    store(Settings::FRETTLE, std::string("21:30"));
    store(Settings::DISABLE_NOTIFICATIONS, std::int64_t(1));
    start();
    controller = std::make_shared<AppController>(dispatcher);
    send(AppEvent::START_UP_COMPLETE, {});
    host.advance(1);
    EXPECT_EQ(reminder(), nullptr);
    EXPECT_EQ(plugin->operations().back(), "cancelAll");
}

TEST_F(ReminderTest, APluginThatFailsToSetUpIsReportedOnceAndTheAppCarriesOn) {
    // Plug-in set-up runs while the scheduler is created, so the failure is arranged before that,
    // and each pass builds a new plug-in and new models.
    for (Op failing : {Op::Initialise, Op::Register}) {
        SCOPED_TRACE(failing == Op::Initialise ? "initialise" : "register");
        AppComponent::clearRegistries();
        log.clear();
        plugin = std::make_shared<RecordingNotifications>(&host.clock());
        plugin->failOn(failing, "the notification service is gone");
        startWithReminderConditions();
        // These changes evaluate again, and none may repeat the error. After a failed set-up the
        // scheduler still works out and logs its conditions but schedules nothing.
        settings->setDisableNotifications(true);
        settings->setDisableNotifications(false);
        frettle->setFrettle(Time(22, 0), 900);
        host.advance(2000);  // the period model ticks on

        EXPECT_EQ(errorLines(),
                  (std::vector<std::string>{"ERROR:the notification service is gone"}));
        EXPECT_FALSE(notifications->pluginWorking());
        EXPECT_FALSE(notifications->registered());
        EXPECT_EQ(reminder(), nullptr);
        EXPECT_TRUE(log.contains("updateEnabled frettleSet: true hasWorries: true enabled: true"));
        EXPECT_EQ(frettle->getFrettle(), Time(22, 0));
        plugin->injectSelected(1);  // no longer heard
        // Twice the 500 ms after which a chosen notification is cancelled, so a late cancel would
        // show up in the operations.
        host.advance(1000);
        EXPECT_EQ(std::count(plugin->operations().begin(), plugin->operations().end(), "cancel 1"),
                  0);
        for (const auto& c : std::vector<std::shared_ptr<AppComponent>>{notifications, settings,
                                                                        frettle, archived, active})
            c->release();
    }
}

TEST_F(ReminderTest, SchedulingErrorsAreLoggedEveryTime) {
    plugin->failOn(Op::Schedule, "too many notifications");
    startWithReminderConditions();
    notifications->setEnabled(true);
    // Setting the period evaluates too, but without a worry it attempts no schedule, so two errors
    // are expected and not three.
    EXPECT_EQ(errorLines(), (std::vector<std::string>(2, "ERROR:too many notifications")))
        << "once for the worry, once for the switch";
    plugin->succeedOn(Op::Schedule);
    plugin->failOn(Op::CancelAll, "cannot cancel");
    notifications->setEnabled(true);
    EXPECT_EQ(errorLines().back(), "ERROR:cannot cancel");
    EXPECT_NE(reminder(), nullptr) << "a failed cancel does not stop the schedule";
}

TEST_F(ReminderTest, ChoosingTheReminderCancelsIt500MsLaterAndKeepsTomorrowsPending) {
    startWithReminderConditions();
    setLocal(at(2026, 6, 10, 21, 30, 0));
    plugin->clearOperations();
    plugin->injectSelected(1, "Frettle 9.30pm");
    EXPECT_TRUE(log.contains("Notification notice selected id 1 data \"Frettle 9.30pm\""));
    host.advance(499);
    EXPECT_TRUE(plugin->operations().empty());
    host.advance(1);
    // The chosen notification and the daily reminder share id 1, so cancelling it takes tomorrow's
    // away too. The evaluation has to come after the cancel to put it back.
    EXPECT_EQ(plugin->operations(), (Ops{"cancel 1", "cancelAll", "schedule 1"}));
    EXPECT_EQ(plugin->cancelled(), (std::vector<int>{1}));
    ASSERT_NE(reminder(), nullptr);
    EXPECT_EQ(reminder()->record.delaySeconds, DAY_S)
        << "21:30 tomorrow, 86399.5 s from 21:30:00.5";
}

TEST_F(ReminderTest, ACancelErrorAfterChoosingIsIgnored) {
    startWithReminderConditions();
    plugin->failOn(Op::Cancel, "already gone");
    // Nothing was scheduled under 7; the scheduler cancels the id that the notice carries. A
    // failed cancel appears in operations() as an attempt, but not in cancelled().
    plugin->injectSelected(7);
    host.advance(500);
    EXPECT_TRUE(errorLines().empty());
    EXPECT_EQ(plugin->cancelled(), (std::vector<int>{}));
    EXPECT_NE(std::find(plugin->operations().begin(), plugin->operations().end(), "cancel 7"),
              plugin->operations().end());
    EXPECT_NE(reminder(), nullptr);
}

TEST_F(ReminderTest, ShownAndGeneralNoticesAreOnlyLogged) {
    startWithReminderConditions();
    plugin->clearOperations();
    plugin->injectShown(1, "Frettle 9.30pm");
    plugin->injectGeneral("closed", 1, "reason 2");
    host.advance(1000);
    EXPECT_TRUE(log.contains("Notification notice shown id 1 data \"Frettle 9.30pm\""));
    EXPECT_TRUE(log.contains("Notification notice closed id 1 data \"reason 2\""));
    EXPECT_TRUE(plugin->operations().empty());
}

TEST_F(ReminderTest, NothingRunsOnAReleasedScheduler) {
    startWithReminderConditions();
    // The cancel is due after 500 ms, so the release at 100 ms leaves it pending. It must not run
    // afterwards, or it would act on a released component.
    plugin->injectSelected(1);
    host.advance(100);
    notifications->release();
    plugin->clearOperations();
    EXPECT_EQ(AppComponent::getModel(ModelList::NOTIFICATIONS), nullptr);
    host.advance(1000);
    frettle->setFrettle(Time(8, 0), 900);
    addWorry("later");
    send(AppEvent::START_UP_COMPLETE, {});
    plugin->injectSelected(1);
    host.advance(1000);
    EXPECT_TRUE(plugin->operations().empty());
    EXPECT_NE(reminder(), nullptr) << "the reminder outlives the scheduler";
    EXPECT_EQ(plugin->shownNotice().size() + plugin->selectedNotice().size() +
                  plugin->generalNotice().size(),
              0u);
}

TEST_F(ReminderTest, RegistrationFollowsThePlatformsAnswer) {
    plugin->setPermissionGranted(false);
    start();
    EXPECT_FALSE(notifications->registered());
    EXPECT_TRUE(notifications->pluginWorking()) << "refused permission is no broken plug-in";
}

TEST_F(ReminderTest, WithoutAPluginItUsesThePlatformsOne) {
    // The platform's plug-in is shared by the whole process, so it is reset before use and again
    // at the end, to leave nothing behind for other tests.
    rt::LocalNotifications::reset();
    createModels();
    notifications = std::make_shared<FrettleNotifications>(dispatcher);
    EXPECT_EQ(notifications->plugin(), rt::LocalNotifications::current());
    EXPECT_EQ(notifications->plugin()->name(), "recording") << "tests never reach the desktop";
    notifications->release();
    rt::LocalNotifications::reset();
}

// Works on two times in milliseconds alone, so no fixture is needed. 1000 ms stays 1 s and 1001 ms
// becomes 2 s; a fire time already past, 4000 at 5000, gives 0 and not a negative delay.
TEST(ReminderDelay, RoundsUpToWholeSeconds) {
    struct Case {
        std::int64_t now, fire, delay;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{0, 1, 1}, Case{0, 999, 1}, Case{0, 1000, 1},
                          Case{0, 1001, 2}, Case{5000, 4000, 0}, Case{0, DAY_S * SECOND, DAY_S}})
        EXPECT_EQ(FrettleNotifications::delaySeconds(c.now, c.fire), c.delay)
            << c.now << " → " << c.fire;
}

}  // namespace
