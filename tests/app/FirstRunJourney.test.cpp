// A new user's first day, as one product: the intro, choosing the period, the home screen, writing
// a first worry down; then the app started again on the same data folder, and the evening's
// period arriving. Real pointer drags, taps and typing on the headless host; nothing is set up
// behind the app's back.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "runtime/notifications/RecordingNotifications.h"
#include "src/model/FrettleNotifications.h"
#include "src/model/WorryList.h"
#include "src/toolkit/ui/button/Button.h"
#include "src/toolkit/ui/textInput/NativeText.h"
#include "src/view/ScrollingListView.h"
#include "src/view/SetDurationView.h"
#include "src/view/SetFrettleView.h"
#include "src/view/SetTimeView.h"
#include "src/view/addworry/AddWorryView.h"
#include "src/view/home/FrettleStateLocked.h"
#include "src/view/home/FrettleStateUnlocked.h"
#include "src/view/home/HomeView.h"
#include "src/view/intro/IntroHelpView.h"
#include "src/view/intro/IntroView.h"
#include "tests/support/AppJourney.h"

using namespace frettle;

namespace {

constexpr const char* FIRST_WORRY = "  The dentist on Friday, and whether the filling will hurt.\n";
constexpr const char* FIRST_WORRY_STORED =
    "The dentist on Friday, and whether the filling will hurt.";

struct FirstRunJourney : frettle_test::AppJourney {
    FirstRunJourney() : AppJourney(750, 1334) {}

    void SetUp() override {
        AppJourney::SetUp();
        setDecemberTime(14, 40);  // twenty to three in the afternoon
    }

    // A sideways swipe over the onboarding pages, lifted while still moving.
    void swipe(double dx) {
        double y = host.stage().stageHeight() * 0.45;
        double x = host.stage().stageWidth() / 2 - dx / 2;
        drag({x, y}, dx, 0, 8, 0);
        host.advance(1500);
    }

    // Turns a wheel of the time picker by whole rows (positive: later values).
    void turn(SetTimeView& picker, SetTimeView::Column column, int rows) {
        double row = picker.list(column)->spacing() * picker.picker()->scaleY();
        // Rested before it is lifted, so the wheel stops where the finger left it.
        drag(centreOf(*picker.gestures(column)->view()), 0, -rows * row, 4 + 2 * std::abs(rows), 8);
        host.advance(1500);
    }
    static int wheelIndex(SetTimeView& picker, SetTimeView::Column column) {
        return static_cast<int>(std::floor(picker.list(column)->scrollIndexFloat() + 0.5));
    }

    std::string skipLabel() { return screen<IntroView>().skipButton()->text(); }

    WorryList& activeList() { return *AppComponent::modelAs<WorryList>(ModelList::WORRY_LIST); }

    // The reminder's next firing, in local clock time of the test's zone.
    std::optional<rt::LocalDateTime> nextReminder() {
        auto at = notices->nextFireAfter(FrettleNotifications::REMINDER_ID, host.clock().epochMs());
        if (!at) return std::nullopt;
        return host.clock().toLocal(*at);
    }
};

TEST_F(FirstRunJourney, FromTheIntroToAStoredWorryAndBackTheNextTime) {
    // ---- First launch: the splash, then the intro's sheet with the logo.
    launch();
    ASSERT_TRUE(waitForScreen("IntroView")) << "after the splash the intro shows";
    ASSERT_TRUE(waitFor([&] { return screen<IntroView>().isDisplayingHelp(); }))
        << "the logo sheet folds into the onboarding pages on a first start";
    host.advance(1000);
    EXPECT_EQ(skipLabel(), "Skip");

    // The four pages by real swipes; the last one offers "Go".
    auto& pages = *screen<IntroView>().helpView();
    for (int page = 1; page <= 3; ++page) {
        swipe(-300);
        EXPECT_EQ(IntroHelpView::pageAt(pages.listView()->scrollIndexFloat()), page);
    }
    EXPECT_EQ(skipLabel(), "Go");
    press(*screen<IntroView>().skipButton());

    // ---- No period yet: the prompt, then the set-period screen.
    ASSERT_TRUE(waitForScreen("ForceSetTimeView"));
    host.advance(1000);
    host.tap(host.stage().stageWidth() / 2, host.stage().stageHeight() * 0.6);
    ASSERT_TRUE(waitForScreen("SetFrettleView"));
    host.advance(2500);

    // The wheels open on the local time, 2:40pm; 9:30pm is seven hours on and ten minutes back.
    SetTimeView& picker = *screen<SetFrettleView>().setTimeView();
    ASSERT_EQ(picker.getTime(), Time(14, 40));
    turn(picker, SetTimeView::HOURS, 7);
    turn(picker, SetTimeView::MINS, -10);
    EXPECT_EQ(picker.getTime(), Time(21, 30));
    press(*screen<SetFrettleView>().nextButton());
    host.advance(1000);
    auto& fifteen = *screen<SetFrettleView>().setDurationView()->durationRadioButtons()[2];
    press(fifteen);
    host.advance(500);
    press(*screen<SetFrettleView>().okButton());

    // ---- Home, locked, the ring filled for the hours already gone.
    ASSERT_TRUE(waitForScreen("HomeView"));
    host.advance(3000);
    HomeView& home = screen<HomeView>();
    ASSERT_EQ(home.frettleState(), static_cast<IFrettleState*>(home.stateLocked()));
    EXPECT_EQ(frettle().getFrettle(), Time(21, 30));
    EXPECT_EQ(frettle().duration(), 900u);
    // 6 h 50 min to go: the ring shows the 17 h 10 min gone of the day before it.
    EXPECT_NEAR(home.stateLocked()->worryRingPercent(), (86400.0 - 24600.0) / 86400.0,
                100.0 / 86400.0);

    // ---- The add button unfolds the sheet into the add-worry screen.
    ASSERT_NO_FATAL_FAILURE(writeDown(FIRST_WORRY));
    ASSERT_EQ(activeList().size(), 1u);
    EXPECT_EQ(activeList().getWorries().front()->text(), FIRST_WORRY_STORED);

    // The confirmation leads home.
    ASSERT_NO_FATAL_FAILURE(leaveTheConfirmation());
    ASSERT_EQ(current(), "HomeView");

    // The evening's reminder waits at 21:30 today.
    auto reminder = nextReminder();
    ASSERT_TRUE(reminder);
    EXPECT_EQ(reminder->day, 22);
    EXPECT_EQ(reminder->hour, 21);
    EXPECT_EQ(reminder->minute, 30);

    // ---- The app closed, and opened again later on the same data folder.
    quit();
    host.advance(60 * 60 * 1000.0);  // an hour with the app gone
    launch();
    ASSERT_TRUE(waitForScreen("IntroView")) << "the intro shows on every start";
    // Back through the app ...
    EXPECT_EQ(frettle().getFrettle(), Time(21, 30));
    EXPECT_EQ(frettle().duration(), 900u);
    ASSERT_EQ(activeList().size(), 1u);
    EXPECT_EQ(activeList().getWorries().front()->text(), FIRST_WORRY_STORED);
    // ... and in the store itself.
    auto period = stored(Settings::FRETTLE);
    auto worries = stored(Settings::WORRIES);
    ASSERT_TRUE(period && std::holds_alternative<std::string>(*period));
    EXPECT_EQ(std::get<std::string>(*period), "21:30");
    ASSERT_TRUE(worries && std::holds_alternative<std::string>(*worries));
    EXPECT_NE(std::get<std::string>(*worries).find(FIRST_WORRY_STORED), std::string::npos);
    reminder = nextReminder();
    ASSERT_TRUE(reminder);
    EXPECT_EQ(reminder->hour, 21);
    EXPECT_EQ(reminder->minute, 30);

    // Skip the pages and wait at home for the evening.
    ASSERT_NO_FATAL_FAILURE(skipTheIntro());
    ASSERT_EQ(screen<HomeView>().frettleState(),
              static_cast<IFrettleState*>(screen<HomeView>().stateLocked()));

    // ---- 21:30: the reminder fires and the badge unlocks.
    auto fireAt = notices->nextFireAfter(FrettleNotifications::REMINDER_ID, host.clock().epochMs());
    ASSERT_TRUE(fireAt);
    host.advance(static_cast<double>(*fireAt - host.clock().epochMs()));
    notices->injectShown(FrettleNotifications::REMINDER_ID);
    host.advance(1500);
    HomeView& evening = screen<HomeView>();
    EXPECT_TRUE(evening.isFrettle());
    EXPECT_EQ(evening.frettleState(), static_cast<IFrettleState*>(evening.stateUnlocked()));
    EXPECT_EQ(
        evening.worryButton()->clip()->part<rt::TextField>("content.title.label.text")->text(),
        "Start Frettle");
}

}  // namespace
