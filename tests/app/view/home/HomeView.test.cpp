// The home screen as a whole: what it shows and sends when displayed, the add button, presses
// while the interface is locked, its data, its release, and the help overlay's place.

#include <gmock/gmock.h>

#include "runtime/tween/Tween.h"
#include "src/controller/PaperAnimationController.h"
#include "tests/app/view/home/HomeScenario.h"

namespace frettle::hometest {
namespace {

using HomeScreen = HomeScenario;

// The clock stands at 14:37 and the period is set for 15:00, so the badge must come up locked. The
// counts of 1 also catch a screen that reports itself twice.
TEST_F(HomeScreen, DisplayTracksTheScreenAndLocksTheBadgeBeforeThePeriod) {
    bootHome(15, 0);
    EXPECT_EQ(stateName(), FrettleStateLocked::NAME);
    EXPECT_EQ(badgeText("title"), "Frettle");
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, "screen-home"), 1);
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, "Home"), 1);
    EXPECT_TRUE(uiEnabled());
    // Everything the transition faded in is fully there.
    EXPECT_DOUBLE_EQ(home().view()->alpha(), 1);
    EXPECT_DOUBLE_EQ(home().worryButton()->alpha(), 1);
    EXPECT_DOUBLE_EQ(home().addButton()->clip()->part("content.label")->alpha(), 1);
    EXPECT_FALSE(home().asset()->part("header")->visible());
}

TEST_F(HomeScreen, TheSheetSitsFoldedOnTheAddButtonBelowTheHeaderAndIsCachedWhileIdle) {
    bootHome();
    auto* paper = home().paperController();
    ASSERT_NE(paper, nullptr);
    const auto& asset = home().asset();
    ASSERT_EQ(paper->asset()->parent(), asset.get());
    EXPECT_LT(asset->getChildIndex(paper->asset().get()),
              asset->getChildIndex(asset->part("header").get()));
    EXPECT_EQ(paper->icon(), PaperAnimationController::ICON_ADD);
    rt::Point content =
        home().addButton()->clip()->part("content")->transformTo(asset.get()).apply({0, 0});
    // The closed position is the origin of the add button's content, carried into the screen's own
    // coordinates and raised by 37. The test repeats that transform because the comparison is
    // exact.
    EXPECT_EQ(paper->closedPosition, (AnimPosition{content.x, content.y - 37, 0.24, 0.9}));
    EXPECT_DOUBLE_EQ(paper->openPosition.animScale, 0.5);
    EXPECT_DOUBLE_EQ(paper->expandedPosition.x, 375 / 2.0);
    EXPECT_DOUBLE_EQ(paper->expandedPosition.y, 465 * Device::currentDevice().appScale());
    EXPECT_DOUBLE_EQ(paper->scale(), 0.5);
    EXPECT_TRUE(paper->asset()->cacheAsBitmap());
}

// On the 375 x 667 stage each half is 333.5 high. The add content is 116.25 wide and centred at
// (187.5, 166.75); the badge is 195 wide and its centre lies 2.5 above the middle of the lower
// half, at 497.75.
TEST_F(HomeScreen, LayoutSplitsTheScreenBetweenTheTwoButtons) {
    bootHome();
    auto addBg = home().addButton()->clip()->part("bg")->getBounds(nullptr);
    auto worryBg = home().worryButton()->clip()->part("bg")->getBounds(nullptr);
    EXPECT_NEAR(addBg.y, 0, 0.5);
    EXPECT_NEAR(addBg.height, 667 / 2.0, 0.5);
    EXPECT_NEAR(worryBg.y, 667 / 2.0, 0.5);
    EXPECT_NEAR(worryBg.height, 667 / 2.0, 0.5);
    EXPECT_NEAR(worryBg.width, 375, 0.5);
    auto add = home().addButton()->clip()->part("content")->getBounds(nullptr);
    auto badgeBounds = badge("size")->parent()->getBounds(nullptr);
    EXPECT_NEAR(add.width, 375 * 0.31, 0.5);
    EXPECT_NEAR(add.x + add.width / 2, 375 / 2.0, 0.5);
    EXPECT_NEAR(add.y + add.height / 2, 667 / 4.0, 0.5);
    EXPECT_NEAR(badgeBounds.width, 375 * 0.52, 0.5);
    EXPECT_NEAR(badgeBounds.y + badgeBounds.height / 2, 667 * 0.75 - 5 * 0.5, 0.5);
}

// A window made another size: the screen showing lays itself out again for it, and the folded
// sheet moves with the add button.
TEST_F(HomeScreen, AResizeLaysTheScreenOutAgainForTheNewSize) {
    bootHome();
    struct Size {
        int width, height;
    };
    // The last size is the one the test started with, so the layout must also find its way back
    // after a wide and a tall window.
    for (Size size : {Size{600, 500}, Size{500, 889}, Size{375, 667}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const double w = size.width, h = size.height;
        host.resize(size.width, size.height);
        host.advance(100);
        auto addBg = home().addButton()->clip()->part("bg")->getBounds(nullptr);
        auto worryBg = home().worryButton()->clip()->part("bg")->getBounds(nullptr);
        EXPECT_NEAR(addBg.height, h / 2, 0.5);
        EXPECT_NEAR(addBg.width, w, 0.5);
        EXPECT_NEAR(worryBg.y, h / 2, 0.5);
        EXPECT_NEAR(worryBg.height, h / 2, 0.5);
        EXPECT_NEAR(home().asset()->part("page")->getBounds(nullptr).width, w, 0.5);
        EXPECT_NEAR(home().asset()->part("header")->getBounds(nullptr).width, w, 0.5);
        // Scaled to the width, unless the half is too low for that (a wide window): then it
        // fills 90 % of its half's height.
        auto add = home().addButton()->clip()->part("content")->getBounds(nullptr);
        // The first two checks are only upper limits and would accept a content that is far too
        // small; the third demands that one of the limits is reached. At 600 x 500 the limits are
        // 186 wide and 225 high.
        EXPECT_LE(add.width, w * 0.31 + 0.5);
        EXPECT_LE(add.height, h / 2 * 0.9 + 0.5);
        EXPECT_TRUE(std::abs(add.width - w * 0.31) < 0.5 || std::abs(add.height - h * 0.45) < 0.5);
        EXPECT_NEAR(add.x + add.width / 2, w / 2, 0.5);
        EXPECT_NEAR(add.y + add.height / 2, h / 4, 0.5);
        auto badgeBounds = badge("size")->parent()->getBounds(nullptr);
        EXPECT_NEAR(badgeBounds.x + badgeBounds.width / 2, w / 2, 0.5);
        EXPECT_GE(badgeBounds.y, h / 2 - 0.5) << "the badge stays in the lower half";
        // The badge's picture of itself is drawn again where the badge now stands.
        ASSERT_TRUE(home().cachedContent());
        auto pictured = home().cachedContent()->getBounds(nullptr);
        EXPECT_NEAR(pictured.x + pictured.width / 2, w / 2, 1);
        EXPECT_LE(badgeBounds.y + badgeBounds.height, h + 0.5);
        auto* paper = home().paperController();
        ASSERT_NE(paper, nullptr);
        rt::Point content = home()
                                .addButton()
                                ->clip()
                                ->part("content")
                                ->transformTo(home().asset().get())
                                .apply({0, 0});
        EXPECT_DOUBLE_EQ(paper->closedPosition.x, content.x);
        EXPECT_DOUBLE_EQ(paper->expandedPosition.x, w / 2);
        EXPECT_DOUBLE_EQ(paper->asset()->x(), content.x);
        ASSERT_TRUE(host.saveScreenshot(shotPath("home-resized-" + std::to_string(size.width) +
                                                 "x" + std::to_string(size.height))));
    }
}

TEST_F(HomeScreen, MyWorriesHelpIsAskedForHalfASecondAfterDisplay) {
    boot();
    setPeriod(15, 0);
    send(AppEvent::NAV_HOME);
    // Through the stand-in intro's close and the home fade-in.
    advanceUntil([this] { return !built.expired() && home().myWorriesOnboardingPending(); });
    ASSERT_TRUE(home().myWorriesOnboardingPending());
    // advanceUntil steps by 5 ms, so the timer may already have run for up to 5 ms here. After 490
    // ms it stands at 495 at most, and 20 ms later at 510 at least, so the two checks lie on
    // either side of the 500.
    host.advance(490);
    EXPECT_EQ(count(AppEvent::NAV_MY_WORRIES_ONBOARDING), 0);
    host.advance(20);
    EXPECT_EQ(count(AppEvent::NAV_MY_WORRIES_ONBOARDING), 1);
    host.advance(5000);
    EXPECT_EQ(count(AppEvent::NAV_MY_WORRIES_ONBOARDING), 1);
}

// Follows one press through to the next screen: what changes at once, then the badge, label and
// header at 300, 450 and 550 ms, then the navigation request. The press locks the interface, and
// it is free again once the add worry screen is up.
TEST_F(HomeScreen, TheAddButtonGrowsTheSheetDropsTheBadgeAndCancelsTheHelpTimer) {
    boot();
    setPeriod(15, 0);
    send(AppEvent::NAV_HOME);
    advanceUntil([this] { return !built.expired() && home().myWorriesOnboardingPending(); });
    ASSERT_TRUE(home().myWorriesOnboardingPending());
    pressAddButton();
    EXPECT_FALSE(home().myWorriesOnboardingPending());
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::OPEN_ADD_WORRY), 1);
    const Heard* tapped = last(TrackingEvent::GA_EVENT);
    ASSERT_NE(tapped, nullptr);
    EXPECT_EQ(tapped->what, "Add Worry");
    EXPECT_EQ(tapped->data->text(TrackingEvent::CATEGORY), "Home");
    EXPECT_EQ(tapped->data->text(TrackingEvent::ACTION), "Tapped");
    EXPECT_FALSE(uiEnabled());
    EXPECT_FALSE(home().paperController()->asset()->cacheAsBitmap());
    EXPECT_TRUE(home().paperController()->animating());

    auto header = home().asset()->part("header");
    auto label = home().addButton()->clip()->part("content.label");
    host.advance(300);
    EXPECT_NEAR(home().worryButton()->y(), 667, 0.01);
    // Gone before the growing sheet reaches it.
    EXPECT_DOUBLE_EQ(label->alpha(), 0);
    // The header is hidden on an idle home screen and only appears between 450 and 550 ms after
    // the press.
    host.advance(150);
    EXPECT_FALSE(header->visible());
    host.advance(100);
    EXPECT_TRUE(header->visible());

    advanceUntil([this] { return count(AppEvent::NAV_ADD_WORRY) > 0; });
    EXPECT_EQ(count(AppEvent::NAV_ADD_WORRY), 1);
    // Four times the half second of the help timer, so a timer that had survived the press would
    // have asked by now.
    host.advance(2000);
    EXPECT_EQ(count(AppEvent::NAV_MY_WORRIES_ONBOARDING), 0);
    EXPECT_EQ(current(), "AddWorryView");
    EXPECT_TRUE(uiEnabled());
}

TEST_F(HomeScreen, PressesWhileTheInterfaceIsLockedAreIgnored) {
    bootHome();
    send(AppEvent::SET_UI_ENABLED, EventData{{"enabled", false}});
    ASSERT_FALSE(uiEnabled());
    // Cleared after locking, so that anything heard from here on comes from the two presses.
    heard.clear();
    pressAddButton();
    pressBadge();
    // The log lines prove that the presses reached both buttons; without them, presses that missed
    // would pass the test as well.
    EXPECT_TRUE(log.contains("ignored add button click, ui is disabled"));
    EXPECT_TRUE(log.contains("ignored worry button click, ui is disabled"));
    EXPECT_TRUE(heard.empty());
    // A press that got through would have taken the sheet out of its bitmap cache or started the
    // badge's reveal.
    EXPECT_TRUE(home().paperController()->asset()->cacheAsBitmap());
    EXPECT_FALSE(home().stateLocked()->animatingIn());
}

// Once the screen is displayed, a tap on "Add worry" is taken at any moment: nothing that runs
// later (the help timer, the badge's animations and snapshot) stands in its way.
TEST_F(HomeScreen, ATapOnAddWorryIsTakenAtAnyMomentAfterDisplay) {
    // Each delay gets an app of its own, since a tap that is taken leaves the home screen. The
    // delays fall before, on and after the 500 ms of the help timer.
    for (double afterMs :
         {0.0, 250.0, 500.0, 1000.0, 2000.0, 2800.0, 3000.0, 3300.0, 5000.0, 7000.0}) {
        SCOPED_TRACE(afterMs);
        // main is null on the first pass, where SetUp has already opened the store. Later passes
        // repeat the steps of TearDown and reopen the store, and must clear heard or the count of
        // add worry requests would include earlier passes.
        if (main) {
            closeApp();
            restoreRealScreens<IntroView, AddWorryView, ReviewView>();
            forgetApp();
            heard.clear();
            openStore();
        }
        boot();
        setPeriod(15, 0);
        send(AppEvent::NAV_HOME);
        advanceUntil([this] { return !built.expired() && home().myWorriesOnboardingPending(); });
        ASSERT_TRUE(uiEnabled());
        host.advance(afterMs);
        log.clear();
        tapOn(*home().addButton()->clip()->part("content.label"));
        advanceUntil([this] { return count(AppEvent::NAV_ADD_WORRY) > 0; });
        EXPECT_EQ(count(AppEvent::NAV_ADD_WORRY), 1);
        EXPECT_FALSE(log.contains("ignored add button click, ui is disabled"));
    }
}

TEST_F(HomeScreen, TheInterfaceIsLockedFromConstructionUntilDisplay) {
    boot();
    setPeriod(15, 0);
    send(AppEvent::NAV_HOME);
    host.advance(100);
    EXPECT_FALSE(uiEnabled());
    host.advance(3000);
    EXPECT_TRUE(uiEnabled());
}

TEST_F(HomeScreen, WithoutAStartTimeTheBadgeWaitsForDisplayAndThenLocks) {
    boot();
    setPeriod(15, 0);
    // Replaces the builder that boot() registered, so this has to come after it. It passes null
    // view data in place of the start time, and sets built itself because home() depends on it.
    ViewRegistry::add<HomeView>([this](DispatcherPtr d, std::shared_ptr<const EventData>) {
        auto view = std::make_shared<HomeView>(std::move(d), nullptr);
        built = view;
        return std::static_pointer_cast<IAppComponent>(view);
    });
    send(AppEvent::NAV_HOME);
    host.advance(10);
    ASSERT_FALSE(built.expired());
    EXPECT_TRUE(log.contains("HomeView error: HomeView expects a frettle objecxt in view data"));
    EXPECT_EQ(built.lock()->frettleState(), nullptr);
    // The period set above, 15:00, is still ahead of the 14:37 clock, so display settles on locked
    // even without view data.
    host.advance(3000);
    EXPECT_EQ(stateName(), FrettleStateLocked::NAME);
    EXPECT_EQ(badgeText("title"), "Frettle");
}

TEST_F(HomeScreen, ViewDataOfTheWrongKindCountsAsMissing) {
    boot();
    setPeriod(15, 0);
    // Built directly rather than by navigation, so the test has to release it. The key is the
    // expected one but holds a plain number instead of a Time, which counts the same as no data.
    auto view = std::make_shared<HomeView>(
        main->dispatcher(), std::make_shared<const EventData>(EventData{{"frettle", 1500}}));
    EXPECT_TRUE(log.contains("HomeView expects a frettle objecxt"));
    EXPECT_EQ(view->frettleState(), nullptr);
    view->release();
}

TEST_F(HomeScreen, SettingTheSameStateAgainIsIgnoredWithAWarning) {
    bootHome();
    auto* locked = home().stateLocked();
    // Kept to show that the repeated call does not restart anything: the state must still hold the
    // very same timeline.
    auto timeline = locked->timeline();
    home().setFrettleState(locked);
    EXPECT_TRUE(log.contains(
        "WARNING HomeView ignored state change request to same review state (locked)"));
    EXPECT_EQ(home().frettleState(), locked);
    EXPECT_EQ(locked->timeline(), timeline);
}

TEST_F(HomeScreen, ReleaseFreesTimersStatesAndTheSignal) {
    bootHome();
    std::weak_ptr<IAppView> weak = home().shared_from_this();
    // Owning the old screen keeps its memory alive after navigation lets go of it, so its released
    // state can be read. The local home hides the fixture's home(), which is why the new screen is
    // reached through this->home().
    auto view = weak.lock();
    auto* home = dynamic_cast<HomeView*>(view.get());
    ASSERT_NE(home, nullptr);
    send(AppEvent::NAV_HOME);  // a fresh home screen replaces this one
    host.advance(3000);
    EXPECT_TRUE(home->released());
    EXPECT_EQ(home->frettleState(), nullptr);
    EXPECT_EQ(home->stateLocked(), nullptr);
    EXPECT_EQ(home->cachedContent(), nullptr);
    EXPECT_FALSE(home->myWorriesOnboardingPending());
    // Reports keep coming for the new screen only; the old one hears nothing.
    int heardUntil = home->timeUntilFrettle();
    host.advance(5000);
    EXPECT_EQ(home->timeUntilFrettle(), heardUntil);
    EXPECT_LT(this->home().timeUntilFrettle(), heardUntil);
    EXPECT_TRUE(uiEnabled());
    EXPECT_EQ(current(), "HomeView");
    EXPECT_NE(&this->home(), home);
}

TEST_F(HomeScreen, ReleasedBeforeTheSheetHasGrownItNeverNavigatesAndTakesTheSheetAlong) {
    bootHome();
    pressAddButton();
    auto* paper = home().paperController();
    ASSERT_TRUE(paper->animating());
    auto view = home().shared_from_this();
    view->release();
    // The sheet was still ours: it stops and leaves with the screen.
    EXPECT_FALSE(paper->animating());
    EXPECT_EQ(paper->asset()->parent(), nullptr);
    host.advance(3000);
    EXPECT_EQ(count(AppEvent::NAV_ADD_WORRY), 0);
    // The press locked the interface, so release has to give that lock back or the app would stay
    // deaf to input.
    EXPECT_TRUE(uiEnabled());
}

}  // namespace
}  // namespace frettle::hometest
