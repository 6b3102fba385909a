/*
 * Drives the intro through a headless host and checks what the user would see, hear and have
 * reported, from the first frame to the screen that follows. The tests boot the app to some point,
 * act by taps, drags or dispatched events, step the host's clock, then read the views, the shared
 * paper sheet, the stored settings and the recorded events. The sheet outlives the intro, so
 * several tests check who holds it and in what state it is handed on. Because time moves by
 * explicit steps, the lengths passed to advance decide which phase is observed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/display/TextField.h"
#include "src/core/Assets.h"
#include "src/view/intro/HelpListItem01Welcome.h"
#include "tests/app/view/intro/IntroScenario.h"

namespace frettle::introtest {
namespace {

// At half the 750-unit design width, SCALE is 0.5, so a design height of 444 lands at 222 on this
// screen.
constexpr double W = 375, H = 667;
constexpr double SCALE = W / 750;

// Follows one uninterrupted first start, so the blocks depend on each other: sheet placed, logo
// unfolded, sheet folded to the welcome page, sheet released. The same Paper reference is read
// throughout, which works because the sheet belongs to the app and not to the intro.
TEST_F(IntroScenario, FirstStartShowsTheLogoSheetThenThePagesWithSkip) {
    boot();
    // Stops as soon as the intro is on the stage, before its screen event goes out. Waiting any
    // longer would miss the closed sheet and the hidden footer checked below.
    ASSERT_TRUE(advanceUntil([this] { return built.lock() && built.lock()->view()->onStage(); }));
    // Placed: the shared sheet, closed and empty-looking, centred above the skip button's height.
    Paper& paper = sharedPaper();
    IntroView& view = *built.lock();
    auto& root = static_cast<rt::DisplayContainer&>(*view.view());
    EXPECT_EQ(paper.asset()->parent(), &root);
    EXPECT_EQ(root.getChildIndex(paper.asset().get()), 0) << "beneath every part of the intro";
    EXPECT_EQ(paper.icon(), Paper::ICON_OFF);
    EXPECT_DOUBLE_EQ(paper.scale(), SCALE);
    // The button's height is measured, not written as a number, because the sheet is centred in
    // what is left above it: y is (667 - height) / 2.
    const double skipHeight = view.skipButton()->getBounds(nullptr).height;
    EXPECT_GT(skipHeight, 0);
    EXPECT_DOUBLE_EQ(paper.asset()->x(), W / 2);
    EXPECT_DOUBLE_EQ(paper.asset()->y(), (H - skipHeight) / 2);
    EXPECT_DOUBLE_EQ(paper.contentHolder()->alpha(), 0);
    EXPECT_FALSE(root.part("footer")->visible());
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, "screen-intro"), 0)
        << "not before it is displayed";

    ASSERT_TRUE(
        advanceUntil([this] { return count(TrackingEvent::FLURRY_EVENT, "screen-intro") > 0; }));
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, "Intro"), 1);
    // The logo unfolds in the same place and fades in.
    ASSERT_TRUE(advanceUntil(
        [&] { return paper.anim()->currentFrame() == Paper::OPEN_FRAME && !paper.animating(); }));
    ASSERT_EQ(paper.contentHolder()->numChildren(), 1);
    EXPECT_EQ(paper.contentHolder()->getChildAt(0)->name(), "IntroFrettleLogo");
    EXPECT_DOUBLE_EQ(paper.contentHolder()->alpha(), 1);
    EXPECT_DOUBLE_EQ(paper.asset()->y(), (H - skipHeight) / 2);
    EXPECT_DOUBLE_EQ(paper.anim()->scaleX(), IntroView::LOGO_PAPER_SCALE);
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::PAPER_UNFOLDING), 1);
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::PAPER_FOLDING), 0);
    EXPECT_FALSE(view.isDisplayingHelp());

    // After the pause it folds to the welcome page's place, with the folding sound half a second
    // on.
    host.advance(1100);
    // The event is already recorded here and carries its delay as data in milliseconds, so the
    // half second is checked as a value and not by waiting for it.
    const Heard* folding = last(SoundEvent::PLAY_SFX, SoundEvent::PAPER_FOLDING);
    ASSERT_NE(folding, nullptr);
    EXPECT_DOUBLE_EQ(folding->data->number(SoundEvent::DELAY), 500);
    ASSERT_TRUE(advanceUntil([&] { return view.isDisplayingHelp(); }));
    EXPECT_EQ(paper.icon(), Paper::ICON_MY_WORRIES);
    // With SCALE at 0.5 this is 222, the height at which the welcome page shows its own sheet, so
    // the later swap between the two does not show.
    EXPECT_DOUBLE_EQ(paper.asset()->y(), 444 * SCALE);
    EXPECT_EQ(paper.contentHolder()->numChildren(), 0) << "the logo is gone";

    // The pages fade in and the footer slides up, the interface locked: a drag now would slide
    // the welcome page from under the shared sheet.
    EXPECT_FALSE(uiEnabled());
    // Four moves of 40 take the finger from 300 to 140, a clear leftward drag that would shift the
    // list if the lock did not hold it.
    host.press(300, 250);
    for (int i = 1; i <= 4; ++i) {
        host.advance(16);
        host.move(300 - 40 * i, 250);
    }
    host.release(140, 250);
    EXPECT_DOUBLE_EQ(pageIndex(), 0);
    // Then the page set takes over the sheet.
    ASSERT_TRUE(advanceUntil([&] { return !view.paper(); }));
    EXPECT_TRUE(uiEnabled());
    EXPECT_EQ(paper.asset()->parent(), nullptr) << "the home screen attaches it again";
    auto footer = root.part("footer");
    EXPECT_TRUE(footer->visible());
    EXPECT_NEAR(footer->getBounds(nullptr).bottom(), H, 1e-6);
    EXPECT_DOUBLE_EQ(pages().view()->alpha(), 1);
    // The page set now has the bottom place that the shared sheet had, so the footer and its
    // buttons stay in front of it.
    EXPECT_EQ(root.getChildIndex(pages().view().get()), 0);
    auto welcome =
        std::dynamic_pointer_cast<HelpListItem01Welcome>(pages().listView()->getChildItem(0));
    ASSERT_TRUE(welcome && welcome->paper());
    EXPECT_EQ(welcome->paper()->icon(), Paper::ICON_MY_WORRIES);
    rt::Rect own = welcome->paper()->asset()->getBounds(nullptr);
    EXPECT_NEAR(own.x + own.width / 2, W / 2, 1);
    EXPECT_EQ(view.skipButton()->text(), "Skip");
    EXPECT_EQ(pagesTracked(), std::vector<std::string>{"WELCOME"});
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, "Intro - Welcome"), 1);
}

// Three swipes reach indexes 1, 2 and 3, and the label becomes "Go" at index 3 alone. The swipes
// past the end and back check that the label follows the page both ways.
TEST_F(IntroScenario, SwipingToTheLastPageMakesItGoAndBackMakesItSkip) {
    bootToPages();
    IntroView& view = intro();
    const std::vector<std::string> labels = {"Skip", "Skip", "Go"};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        swipe(-250);
        EXPECT_DOUBLE_EQ(pageIndex(), double(i + 1));
        EXPECT_EQ(view.skipButton()->text(), labels[i]) << "on page " << i + 1;
        EXPECT_EQ(pages().lastSelectedIndex(), int(i + 1));
        EXPECT_TRUE(pages().pageIndicator()->buttons()[i + 1]->selected());
    }
    swipe(-250);
    EXPECT_DOUBLE_EQ(pageIndex(), 3) << "there is no fifth page";
    swipe(250);
    EXPECT_DOUBLE_EQ(pageIndex(), 2);
    EXPECT_EQ(view.skipButton()->text(), "Skip");
    // Half a page back and let go: it returns.
    swipe(120);
    EXPECT_DOUBLE_EQ(pageIndex(), 2);
    // A page is reported when the list settles on a different one. "ADD WORRIES" is there twice,
    // once on the way forward and once coming back from the last page; the swipe past the end and
    // the one that springs back add nothing.
    EXPECT_EQ(pagesTracked(), (std::vector<std::string>{"WELCOME", "SET FRETTLE", "ADD WORRIES",
                                                        "START FRETTLE", "ADD WORRIES"}));
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, "Intro - Start Frettle"), 1);
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, "Intro - Add Worry"), 2);
}

// The number of moves sets the speed of the finger: 120 spread over four moves goes one page on,
// while 340 in a single move goes two.
TEST_F(IntroScenario, FlicksMoveOnePageAndAVeryFastOneTwo) {
    bootToPages();
    swipe(-120, 4, Lift::Flick);
    EXPECT_DOUBLE_EQ(pageIndex(), 1) << "a flick moves one page on";
    swipe(-340, 1, Lift::Flick);
    EXPECT_DOUBLE_EQ(pageIndex(), 3) << "a page width per move snaps two pages on";
    // The list passes over index 2 without stopping there, so "ADD WORRIES" is missing: reports
    // name the page landed on, not those crossed.
    EXPECT_EQ(pagesTracked(),
              (std::vector<std::string>{"WELCOME", "SET FRETTLE", "START FRETTLE"}));
    EXPECT_EQ(intro().skipButton()->text(), "Go");
}

// Checks the jump at a quarter, at half and after the end of its 0.7 s, with the lock held until
// it is done. The tap count is taken first so that the check sees just the click of the dot.
TEST_F(IntroScenario, ADotJumpsToItsPageWithTheInterfaceLockedAndNoPageTracking) {
    bootToPages();
    const std::size_t clicksBefore =
        static_cast<std::size_t>(count(SoundEvent::PLAY_SFX, SoundEvent::BUTTON_TAP));
    tapDot(2);
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::BUTTON_TAP), int(clicksBefore + 1));
    EXPECT_FALSE(uiEnabled());
    EXPECT_EQ(pages().listTweenToIndex(), 2);
    // Cubic ease-in-out over 0.7 s: slow off the mark (a quarter of the way in, an eighth of a
    // page where a linear move would be at half a page), half way at half time.
    host.advance(175);
    EXPECT_GT(pageIndex(), 0.05);
    EXPECT_LT(pageIndex(), 0.3);
    host.advance(175);
    // At 350 of 700 ms the curve stands at one half, which is page 1 of the 2 to cross. The margin
    // leaves room for the size of a frame step.
    EXPECT_GT(pageIndex(), 0.75);
    EXPECT_LT(pageIndex(), 1.25);
    EXPECT_FALSE(uiEnabled());
    // Brings the total to 750 ms, just past the end, so the exact index, the lock given back and
    // the target reset to -1 can be checked together.
    host.advance(400);
    EXPECT_DOUBLE_EQ(pageIndex(), 2);
    EXPECT_TRUE(uiEnabled());
    EXPECT_EQ(pages().listTweenToIndex(), -1);
    EXPECT_TRUE(pages().pageIndicator()->buttons()[2]->selected());
    EXPECT_EQ(intro().skipButton()->text(), "Skip");
    EXPECT_EQ(pagesTracked(), std::vector<std::string>{"WELCOME"}) << "a jump is not a page view";
    // From there a drag works again and its page is reported.
    swipe(-250);
    EXPECT_DOUBLE_EQ(pageIndex(), 3);
    EXPECT_EQ(pagesTracked(), (std::vector<std::string>{"WELCOME", "START FRETTLE"}));
}

// The jump and the drag overlap on purpose: the finger goes down 200 ms into a 700 ms jump and
// lifts before it ends.
TEST_F(IntroScenario, ADragDuringAJumpIsIgnored) {
    bootToPages();
    tapDot(3);
    host.advance(200);
    // Only the jump moves the list: a move of the finger, between frames, changes nothing.
    host.press(300, 250);
    for (int i = 1; i <= 5; ++i) {
        host.advance(16);
        // Read after the frame has run and right before the move, so the jump's own progress is
        // already in it and a difference could come from the finger alone.
        double before = pageIndex();
        host.move(300 - 40 * i, 250);
        EXPECT_DOUBLE_EQ(pageIndex(), before) << "move " << i;
    }
    host.release(100, 250);
    host.advance(1000);
    EXPECT_DOUBLE_EQ(pageIndex(), 3);
    EXPECT_EQ(intro().skipButton()->text(), "Go");
}

// One way of leaving the pages and what must be reported for it. The row with toggle true and page
// 3 taps the toggle, jumps to the last page and presses the button, which then reads "Go"; that
// gives "help-go" and "Go", with the toggle sent as "True" to one tracker and as "SELECTED" to the
// other.
struct EndCase {
    bool toggle;
    int page;
    std::string flurry, action, label, dontShowAgain;
};

// Runs the cases in one fixture, so each pass must start from a clean app: the record of events is
// cleared first, or NAV_HOME would be counted from earlier passes as well.
TEST_F(IntroScenario, SkipAndGoReportTheButtonAndTheToggle) {
    const std::vector<EndCase> cases = {
        {false, 0, "intro-help-skip", "Skip", "False", "UNSELECTED"},
        {true, 3, "help-go", "Go", "True", "SELECTED"},
        {true, 1, "intro-help-skip", "Skip", "True", "SELECTED"},
        {false, 3, "help-go", "Go", "False", "UNSELECTED"},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.action + " toggle " + std::to_string(c.toggle));
        heard.clear();
        bootToPages();
        if (c.toggle) {
            tapOn(*intro().dontShowButton());
            EXPECT_TRUE(intro().dontShowButton()->selected());
            auto kept = stored(Settings::DONT_SHOW_INTRO);
            ASSERT_TRUE(kept) << "stored at once";
            EXPECT_EQ(std::get<std::int64_t>(*kept), 1);
        }
        if (c.page > 0) {
            tapDot(c.page);
            host.advance(800);
        }
        // Taken after the dot press, which clicks too, so the difference of one belongs to the
        // Skip or Go button.
        const int clicks = count(SoundEvent::PLAY_SFX, SoundEvent::BUTTON_TAP);
        tapOn(*intro().skipButton());
        EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::BUTTON_TAP), clicks + 1);
        const Heard* flurry = last(TrackingEvent::FLURRY_EVENT, c.flurry);
        ASSERT_NE(flurry, nullptr);
        EXPECT_EQ(
            trackingText(
                flurry->data->get<TrackingParams>(TrackingEvent::PARAMS).at("DONT_SHOW_AGAIN")),
            c.dontShowAgain);
        const Heard* ga = last(TrackingEvent::GA_EVENT, c.action);
        ASSERT_NE(ga, nullptr);
        EXPECT_EQ(ga->data->text(TrackingEvent::CATEGORY), "Onboarding");
        EXPECT_EQ(ga->data->text(TrackingEvent::LABEL), c.label);
        EXPECT_EQ(count(AppEvent::NAV_HOME, ""), 1);
        // The pages are showing: the intro fades out while the next screen comes.
        host.advance(150);
        ASSERT_EQ(current(), "IntroView");
        double alpha = intro().view()->alpha();
        EXPECT_GT(alpha, 0.05);
        EXPECT_LT(alpha, 0.95);
        host.advance(1500);
        EXPECT_EQ(current(), "ForceSetTimeView") << "no period is set yet";
        EXPECT_TRUE(uiEnabled());
        // The app is taken down by hand because the next pass boots another one. The stored toggle
        // has to go as well: the second case leaves it at 1, and the third would then start
        // selected, so its tap would switch it off.
        main->removeFromParent();
        main.reset();
        AppComponent::clearRegistries();
        storage->local(Settings::STORE_NAME).remove(Settings::DONT_SHOW_INTRO);
    }
}

// Three taps show that switching off writes a 0 and does not just drop the entry, and that the
// button, the settings object and the store agree after every tap.
TEST_F(IntroScenario, TheToggleFlipsAndIsStoredEachTime) {
    bootToPages();
    for (bool expected : {true, false, true}) {
        tapOn(*intro().dontShowButton());
        EXPECT_EQ(intro().dontShowButton()->selected(), expected);
        EXPECT_EQ(settings().dontShowIntro(), expected);
        auto kept = stored(Settings::DONT_SHOW_INTRO);
        ASSERT_TRUE(kept);
        EXPECT_EQ(std::get<std::int64_t>(*kept), expected ? 1 : 0);
    }
    EXPECT_EQ(current(), "IntroView") << "the choice counts from the next start";
    EXPECT_TRUE(intro().isDisplayingHelp());
}

TEST_F(IntroScenario, WithTheToggleSetTheSheetFoldsStraightIntoTheAddButton) {
    store(Settings::DONT_SHOW_INTRO, std::int64_t{1});
    // With a time stored the app goes on to HomeView; without one it ends at ForceSetTimeView, as
    // in the tests that leave this out.
    store(Settings::FRETTLE, std::string("21:30"));
    // A snapshot taken at the moment of navigation, since the home screen may change the sheet
    // straight after. The two flags start as true, so the test fails if the hook does not run.
    struct AtNavHome {
        int icon = -1;
        AnimPosition closed;
        rt::Point at;
        int frame = 0;
        bool animating = true;
        bool pages = true;
    } seen;
    onNavHome = [&] {
        Paper& p = sharedPaper();
        seen = {p.icon(),
                p.closedPosition,
                {p.asset()->x(), p.asset()->y()},
                p.anim()->currentFrame(),
                p.animating(),
                intro().isDisplayingHelp()};
    };
    bootToIntro();
    EXPECT_TRUE(intro().dontShowButton()->selected()) << "the toggle shows the stored choice";
    // Holds the root itself, so its alpha can be read after navigation has begun without asking
    // for the current intro again.
    const rt::DisplayObjectPtr introRoot = intro().view();
    ASSERT_TRUE(advanceUntil([this] { return count(AppEvent::NAV_HOME, "") > 0; }));
    EXPECT_EQ(seen.icon, Paper::ICON_ADD);
    // The place is x 187.5 and y 667 * 0.25 - 36 = 130.75. The sheet's own coordinates must match
    // the closed position it was given.
    EXPECT_EQ(seen.closed, (AnimPosition{W / 2, H * 0.25 - 36, 0.24, 0.9}));
    EXPECT_DOUBLE_EQ(seen.at.x, W / 2);
    EXPECT_DOUBLE_EQ(seen.at.y, H * 0.25 - 36);
    EXPECT_EQ(seen.frame, Paper::CLOSED_FRAME);
    EXPECT_FALSE(seen.animating);
    EXPECT_FALSE(seen.pages);
    // The intro stays fully visible while the home screen takes the sheet over.
    host.advance(16);
    EXPECT_DOUBLE_EQ(introRoot->alpha(), 1);
    host.advance(1500);
    EXPECT_EQ(current(), "HomeView");
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, "screen-intro-help"), 0);
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, "screen-intro"), 1);
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::PAPER_FOLDING), 1);
}

// Compares the sheet's place at the moment of navigation with its place once HomeView is current.
// It must by then hang somewhere in the home view's tree, still closed and with the same icon, and
// within one unit of where it was.
TEST_F(IntroScenario, TheHomeScreenTakesTheSheetOverWhereTheIntroFoldedIt) {
    store(Settings::DONT_SHOW_INTRO, std::int64_t{1});
    store(Settings::FRETTLE, std::string("21:30"));
    realHome = true;
    rt::Point folded;
    onNavHome = [&] { folded = {sharedPaper().asset()->x(), sharedPaper().asset()->y()}; };
    bootToIntro();
    ASSERT_TRUE(advanceUntil([this] { return current() == "HomeView"; }));
    auto* home = dynamic_cast<AppView*>(
        AppComponent::controllerAs<NavigationController>(ControllerList::ROOT_NAV)
            ->currentView()
            .get());
    ASSERT_NE(home, nullptr);
    Paper& paper = sharedPaper();
    ASSERT_NE(paper.asset()->parent(), nullptr);
    EXPECT_TRUE(static_cast<rt::DisplayContainer&>(*home->view()).contains(paper.asset().get()));
    EXPECT_EQ(paper.icon(), Paper::ICON_ADD);
    EXPECT_EQ(paper.anim()->currentFrame(), Paper::CLOSED_FRAME);
    EXPECT_NEAR(paper.asset()->x(), folded.x, 1);
    EXPECT_NEAR(paper.asset()->y(), folded.y, 1) << "no jump when the home screen takes over";
}

// The five seconds before the unlock are long enough for the logo to have played, so a closed,
// still sheet and no screen event show that the sequence is waiting and not merely slow.
TEST_F(IntroScenario, WithAPinTheSequenceWaitsForTheUnlock) {
    bool lockedSeen = false;
    boot([&] {
        settings().setPin("2468");
        lock = std::make_shared<LockStandIn>(main->dispatcher());
        main->dispatcher()->addEventListener(AppEvent::APP_LOCKED,
                                             [&](rt::Event&) { lockedSeen = true; });
    });
    ASSERT_TRUE(advanceUntil([this] { return current() == "IntroView"; }));
    EXPECT_TRUE(lockedSeen);
    host.advance(5000);
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, "screen-intro"), 0);
    EXPECT_EQ(sharedPaper().anim()->currentFrame(), Paper::CLOSED_FRAME);
    EXPECT_FALSE(sharedPaper().animating());
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::PAPER_UNFOLDING), 0);

    lock->unlock();
    // No time is advanced between the unlock and these checks: the sequence has to start within
    // the unlock call itself.
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, "screen-intro"), 1);
    EXPECT_TRUE(sharedPaper().animating());
    ASSERT_TRUE(advanceUntil([this] { return intro().helpView() && !intro().paper(); }));
    EXPECT_EQ(pagesTracked(), std::vector<std::string>{"WELCOME"});
    // A second unlock does not run the sequence again.
    lock->unlock();
    host.advance(3000);
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, "screen-intro"), 1);
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::PAPER_UNFOLDING), 1);
}

// Leaves by dispatching the navigation event directly, while the sheet is partly unfolded and
// carries the logo. Five seconds then give leftover steps of the sequence time to show themselves
// as a folding sound or a help page event.
TEST_F(IntroScenario, LeavingDuringTheLogoStopsTheSheetAndNothingRunsAfter) {
    bootToIntro();
    ASSERT_TRUE(advanceUntil([this] { return sharedPaper().anim()->currentFrame() > 20; }));
    ASSERT_TRUE(sharedPaper().animating());
    AppEvent home(AppEvent::NAV_HOME);
    main->dispatcher()->dispatchEvent(home);
    host.advance(5000);
    EXPECT_EQ(current(), "ForceSetTimeView");
    Paper& paper = sharedPaper();
    EXPECT_FALSE(paper.animating());
    EXPECT_EQ(paper.asset()->parent(), nullptr) << "a released intro keeps no part of the sheet";
    EXPECT_EQ(paper.contentHolder()->numChildren(), 0) << "nor leaves its logo on it";
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::PAPER_FOLDING), 0);
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, "screen-intro-help"), 0);
}

// The lock here is the one the intro takes while its pages come in. Nothing else would give it
// back once the intro is gone, and the next screen would not react to touch.
TEST_F(IntroScenario, LeavingWhileThePagesComeInGivesTheInterfaceBack) {
    bootToIntro();
    ASSERT_TRUE(advanceUntil([this] { return intro().isDisplayingHelp(); }));
    ASSERT_FALSE(uiEnabled());
    AppEvent home(AppEvent::NAV_HOME);
    main->dispatcher()->dispatchEvent(home);
    host.advance(2000);
    EXPECT_EQ(current(), "ForceSetTimeView");
    EXPECT_TRUE(uiEnabled());
    EXPECT_EQ(sharedPaper().asset()->parent(), nullptr);
}

// The same rule for the lock taken by a dot jump: the intro is left about 100 ms into the 700 ms,
// before the jump could unlock by finishing.
TEST_F(IntroScenario, LeavingDuringAJumpGivesTheInterfaceBack) {
    bootToPages();
    tapDot(3);
    host.advance(100);
    ASSERT_FALSE(uiEnabled());
    AppEvent home(AppEvent::NAV_HOME);
    main->dispatcher()->dispatchEvent(home);
    host.advance(2000);
    EXPECT_EQ(current(), "ForceSetTimeView");
    EXPECT_TRUE(uiEnabled());
}

TEST_F(IntroScenario, TheBackKeyAtTheIntroIsLeftToThePlatform) {
    bootToPages();
    EXPECT_TRUE(host.key(rt::Keys::BACK)) << "nothing prevents the platform's default";
    // Half a second gives a delayed reaction to the key time to appear before the view and the
    // navigation count are checked.
    host.advance(500);
    EXPECT_EQ(current(), "IntroView");
    EXPECT_EQ(count(AppEvent::NAV_HOME, ""), 0);
}

// The sheet's controller is taken out during boot, so there is no logo to play. The intro must
// note this in the log and go on to its pages, which still track and swipe as usual.
TEST_F(IntroScenario, WithoutTheSharedSheetThePagesStillCome) {
    boot([] { AppComponent::controllers().erase(ControllerList::PAPER_ANIM); });
    ASSERT_TRUE(
        advanceUntil([this] { return current() == "IntroView" && intro().isDisplayingHelp(); }));
    EXPECT_TRUE(log.contains("no shared paper sheet"));
    host.advance(1000);
    EXPECT_TRUE(intro().view()->visible());
    EXPECT_EQ(pagesTracked(), std::vector<std::string>{"WELCOME"});
    swipe(-250);
    EXPECT_DOUBLE_EQ(pageIndex(), 1);
}

// Needs no running app: it builds the asset alone and follows the dotted path through the nested
// parts to the label.
TEST(IntroAsset, TheSkipButtonIsDesignedAsSkip) {
    // The label is how the intro tells Skip from Go; a designed "Go" would read as the last page.
    auto asset = assets().create(IntroView::ASSET);
    EXPECT_EQ(asset->part<rt::TextField>("footer.skipButton.label")->text(), "Skip");
}

}  // namespace
}  // namespace frettle::introtest
