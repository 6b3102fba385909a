/*
 * These tests cover the separate process that shows one reminder: its command line, and the run
 * from showing the notification to opening the app. Arguments are written and read back by the
 * same class, so the two directions are tested against each other. The run first checks the data
 * folder's lock, then shows the reminder, waits for a reply and checks the lock again before
 * opening anything. A fake presenter and a virtual clock supply the user's reactions and the
 * passing of time.
 */
#include "runtime/notifications/ReminderProcess.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/store/InstanceLock.h"
#include "runtime/util/Log.h"
#include "tests/runtime/notifications/NotificationFakes.h"
#include "tests/support/TempDir.h"

using frettle_test::FakePresenter;
using rt::ReminderProcess;
using rt::ReminderRequest;

namespace {

ReminderRequest request(const std::string& dataDir) {
    ReminderRequest r;
    r.dataDirectory = dataDir;
    r.title = "It's time to start Frettle";
    r.iconPath = "/opt/frettle/assets/icons/clock.svg";
    r.soundFile = "/opt/frettle/assets/sounds/notification.ogg";
    r.actionLabel = "Open Frettle";
    return r;
}

TEST(ReminderCommand, ReadsBackWhatItWrites) {
    std::vector<ReminderRequest> cases;
    cases.push_back(request("/home/ann/.local/share/frettle"));
    // Each value travels inside a single argument, as in "--title=-starts like an option", so a
    // leading dash, spaces, quotes or line breaks cannot be taken for another option.
    ReminderRequest odd = request("/data/with space/and \"quotes\"");
    odd.title = "-starts like an option";
    odd.body = "two\nlines, 100% sure, $HOME";
    cases.push_back(odd);
    // Just the two required values are set here; the other fields must come back equal to their
    // defaults.
    ReminderRequest bare;
    bare.dataDirectory = "/d";
    bare.title = "t";
    cases.push_back(bare);
    for (const ReminderRequest& r : cases) {
        std::vector<std::string> argv = ReminderProcess::arguments("/opt/frettle/frettle", r);
        EXPECT_EQ(argv[0], "/opt/frettle/frettle");
        EXPECT_EQ(argv[1], ReminderProcess::FLAG);
        std::string error;
        std::optional<ReminderRequest> back = ReminderProcess::parse(argv, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(*back, r);
    }
}

TEST(ReminderCommand, LeavesOutWhatIsNotSet) {
    ReminderRequest r;
    r.dataDirectory = "/d";
    r.title = "t";
    // The label is emptied explicitly so that it has nothing to write. Empty fields produce no
    // argument at all, rather than one with an empty value.
    r.actionLabel.clear();
    EXPECT_EQ(ReminderProcess::arguments("/bin/frettle", r),
              (std::vector<std::string>{"/bin/frettle", "--show-reminder", "--data-dir=/d",
                                        "--title=t"}));
}

TEST(ReminderCommand, RefusesCommandsThatDoNotFit) {
    const std::vector<std::vector<std::string>> bad = {
        {"frettle", "--show-reminder", "--title=t"},                          // no data folder
        {"frettle", "--show-reminder", "--data-dir=/d"},                      // no title
        {"frettle", "--data-dir=/d", "--title=t"},                            // not the reminder
        {"frettle", "--show-reminder", "--data-dir=/d", "--title=t", "--x"},  // unknown option
    };
    for (const auto& argv : bad) {
        std::string error;
        EXPECT_FALSE(ReminderProcess::parse(argv, error)) << argv.back();
        EXPECT_FALSE(error.empty());
    }
}

// The flag counts only directly after the program name. With a lone program name there is no
// second element to look at, so the count has to be checked before reading it.
TEST(ReminderCommand, IsRecognisedByItsFirstArgumentOnly) {
    const char* reminder[] = {"frettle", "--show-reminder", "--data-dir=/d"};
    const char* app[] = {"frettle", "--data-dir=/d", "--show-reminder"};
    const char* alone[] = {"frettle"};
    EXPECT_TRUE(ReminderProcess::invoked(3, reminder));
    EXPECT_FALSE(ReminderProcess::invoked(3, app));
    EXPECT_FALSE(ReminderProcess::invoked(1, alone));
}

// Status 2 marks a command line that could not be used, which keeps it apart from the 1 returned
// when the notification itself fails.
TEST(ReminderCommand, ABadCommandLineExitsWithAUsageError) {
    const char* argv[] = {"frettle", "--show-reminder", "--title=t"};
    EXPECT_EQ(ReminderProcess::main(3, argv), 2);
}

// The presenter shares the fixture's clock and advances it instead of sleeping, so even the full
// waiting limit passes instantly. Tokens handed to the opening callback collect in the list, and
// an empty list means the app was not opened.
struct ReminderShow : ::testing::Test {
    frettle_test::TempDir dir;
    rt::VirtualClock clock;
    FakePresenter presenter{&clock};
    std::vector<std::string> opened;
    rt::log::Capture log;

    int show() {
        return ReminderProcess::show(
            request(dir.path()), presenter,
            [this](const std::string& token) { opened.push_back(token); }, clock);
    }
};

TEST_F(ReminderShow, StandsAsideWhileTheAppRuns) {
    // The lock has to stay in a named variable for the whole test, as it plays the running app.
    // Standing aside counts as success, hence the status 0.
    auto app = rt::InstanceLock::acquire(dir.path());
    EXPECT_EQ(show(), 0);
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_TRUE(log.contains("Frettle is running and shows the reminder itself"));
}

TEST_F(ReminderShow, ShowsTheReminderWithTheServicesSoundAndOpensTheAppWhenChosen) {
    // The fake calls this hook just before delivering replies, when the reminder is already open
    // under id 1. The queued click is then pumped to the handler, which passes its token on to the
    // opening callback.
    presenter.onWait = [this] { presenter.choose(1, "activation-7"); };
    EXPECT_EQ(show(), 0);
    ASSERT_EQ(presenter.shown.size(), 1u);
    const rt::Presentation& p = presenter.shown[0].presentation;
    EXPECT_EQ(p.title, "It's time to start Frettle");
    EXPECT_EQ(p.iconPath, "/opt/frettle/assets/icons/clock.svg");
    EXPECT_EQ(p.soundFile, "/opt/frettle/assets/sounds/notification.ogg");
    EXPECT_FALSE(p.silent);
    EXPECT_EQ(p.actionLabel, "Open Frettle");
    EXPECT_EQ(opened, (std::vector<std::string>{"activation-7"}));
    // The check for a running app let the data folder go again.
    EXPECT_NO_THROW(rt::InstanceLock::acquire(dir.path()));
}

TEST_F(ReminderShow, ADismissedReminderOpensNothing) {
    // The fake forgets a dismissed notification, so it no longer awaits replies and the run can
    // end without using up the time limit.
    presenter.onWait = [this] { presenter.dismiss(1); };
    EXPECT_EQ(show(), 0);
    EXPECT_TRUE(opened.empty());
}

TEST_F(ReminderShow, GivesUpWaitingAfterTheLimit) {
    const std::int64_t started = clock.monotonicMs();
    EXPECT_EQ(show(), 0);
    EXPECT_TRUE(opened.empty());
    // With no reply queued, the fake moves the clock by the timeout it is given, so the timeouts
    // requested must add up to exactly the limit.
    EXPECT_EQ(clock.monotonicMs() - started, ReminderProcess::WAIT_LIMIT_MS);
}

TEST_F(ReminderShow, DoesNotStartASecondAppWhenTheUserOpenedOneMeanwhile) {
    // The lock is taken inside the hook but must still be held when show() handles the click, so
    // it lives in the test's scope. This proves that the lock is checked after the click too, not
    // just at the start.
    std::optional<rt::InstanceLock> app;
    presenter.onWait = [this, &app] {
        app.emplace(rt::InstanceLock::acquire(dir.path()));
        presenter.choose(1);
    };
    EXPECT_EQ(show(), 0);
    EXPECT_TRUE(opened.empty());
}

TEST_F(ReminderShow, WaitsForNothingWhenTheServiceHasNoClicks) {
    const std::int64_t started = clock.monotonicMs();
    EXPECT_EQ(
        ReminderProcess::show(
            request(dir.path()), presenter, [this](const std::string& t) { opened.push_back(t); },
            clock, ReminderProcess::Wait::No),
        0);
    EXPECT_EQ(presenter.shown.size(), 1u);
    // The notification is shown, but an unmoved clock proves that the fake was never left to run
    // out a timeout.
    EXPECT_EQ(clock.monotonicMs(), started);
}

TEST_F(ReminderShow, ARefusedNotificationIsAnError) {
    // The fake throws from its own show; the process must catch that, log the message and turn it
    // into status 1.
    presenter.failShow = "the service is gone";
    EXPECT_EQ(show(), 1);
    EXPECT_TRUE(log.contains("reminder: the service is gone"));
}

}  // namespace
