// The review help overlay on the real review screen, through real presses and drags: the
// first-time flow with Skip/Go and the period starting only afterwards, page tracking, the
// dots' jumps and their interface lock, the toggle afterwards, and the pages' layout.

#include <gtest/gtest.h>

#include "runtime/display/TextField.h"
#include "runtime/event/InputEvents.h"
#include "src/view/help/ReviewHelpListItem01Gestures.h"
#include "src/view/help/ReviewHelpListItem02WorryTips.h"
#include "src/view/help/ReviewHelpView.h"
#include "src/view/review/ReviewStateHelp.h"
#include "src/view/review/ReviewStateItemOpen.h"
#include "tests/app/view/review/ReviewScenario.h"

namespace frettle::reviewtest {
namespace {

// Test fixture for the help overlay. The constructor resizes the host before any test boots the
// app, so the screens are laid out at the requested size from the start; 375 by 667 is the
// default. The helpers press, drag and read the live overlay, and the tracking helpers count in
// the `heard` list, which grows over the whole test, so a count covers everything since the app
// was booted.
struct ReviewHelp : ReviewScenario {
    explicit ReviewHelp(int width = 375, int height = 667) : ReviewScenario() {
        host.resize(width, height);
    }
    // The first review, help never seen, with two worries.
    void firstReview() {
        // With false the review opens in the help state; the later test boots with true and lands
        // straight in the item-open state.
        boot(false);
        // Asked for before the review opens, so that the timed start of the period can be counted;
        // a count of 0 taken without listening would prove nothing.
        hearTracking({TrackingEvent::FLURRY_START_TIMED});
        addWorry("The bus might be late", 2);
        addWorry("I forgot to call back");
        openReview();
    }
    ReviewHelpView& help() {
        // A missing overlay, or a helper view of another type, gives a null cast and throws with a
        // message instead of crashing the run. The reference is borrowed from the review, so fetch
        // it again through help() rather than keeping it after the screen has gone.
        auto* view = dynamic_cast<ReviewHelpView*>(review().helpView().get());
        if (!view) throw std::logic_error("the review has no help overlay");
        return *view;
    }
    std::string skipText() { return help().skipButton()->text(); }
    void pressSkip() { tapOn(*help().skipButton()); }
    void pressDot(int i) { tapOn(*help().pageIndicator()->buttons().at(i)); }
    // Position of the list in pages, counted from 0: 0 is the first page, 1 the second, and a
    // fraction is a place in between during a drag or a jump.
    double pageIndex() { return help().listView()->scrollIndexFloat(); }
    // A finger across the pages by `dx`, held still before it lifts (no throw to speak of).
    void dragPages(double dx) { drag({screenWidth() * 0.5, 250}, dx, 0, 12, 4); }
    std::vector<std::string> helpPages() {
        std::vector<std::string> out;
        // Pages come out in the order they were tracked and repeats are kept, which lets a test
        // see both a missing page view and one sent twice. An event without a PAGE parameter makes
        // at() throw, and so fails the test.
        for (const auto& h : heard)
            if (h.type == TrackingEvent::FLURRY_EVENT && h.what == "screen-frettle-help")
                out.push_back(
                    trackingText(h.data->get<TrackingParams>(TrackingEvent::PARAMS).at("PAGE")));
        return out;
    }
    int gaAction(const std::string& category, const std::string& action) {
        int n = 0;
        // Both the category and the action must match exactly. An event that lacks either one
        // reads as an empty string and is passed over, where a plain get could break the count on
        // an unrelated event.
        for (const auto& h : heard)
            if (h.type == TrackingEvent::GA_EVENT && h.what == "Tool Tip" &&
                h.data->getOr<std::string>(TrackingEvent::CATEGORY, "") == category &&
                h.data->getOr<std::string>(TrackingEvent::ACTION, "") == action)
                ++n;
        return n;
    }
};

TEST_F(ReviewHelp, TheFirstReviewOpensOnTheHelpAndStartsThePeriodOnlyOnceItHasClosed) {
    firstReview();
    EXPECT_EQ(stateName(), ReviewStateHelp::NAME);
    EXPECT_TRUE(help().showing());
    EXPECT_TRUE(help().skipButton()->visible());
    EXPECT_DOUBLE_EQ(help().skipButton()->alpha(), 1);
    EXPECT_FALSE(help().toggleButton()->visible());
    EXPECT_EQ(skipText(), "Skip");
    EXPECT_EQ(helpPages(), std::vector<std::string>{"GESTURES"});
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, "Frettle Tool Tip - Gestures"), 1);
    // A minute with the help open: the period has not been started.
    host.advance(60000);
    EXPECT_EQ(count(AppEvent::START_FRETTLE), 0);
    EXPECT_EQ(count(TrackingEvent::FLURRY_START_TIMED, "frettle"), 0);
    EXPECT_FALSE(frettle().frettleStarted());

    // From here the order matters: the press begins the closing animation, and the period starts
    // when that has ended, so the count is read once at the moment of the press and again after
    // 1200 ms.
    pressSkip();
    EXPECT_EQ(count(AppEvent::START_FRETTLE), 0) << "not while it animates out";
    // Long enough for the help to animate out and for the toggle to finish popping in, since its
    // icon is checked below at exactly full scale.
    host.advance(1200);
    EXPECT_EQ(count(AppEvent::START_FRETTLE), 1);
    EXPECT_EQ(count(TrackingEvent::FLURRY_START_TIMED, "frettle"), 1);
    EXPECT_TRUE(frettle().frettleStarted());
    EXPECT_EQ(count(AppEvent::FRETTLE_HELP_VIEWED), 1);
    EXPECT_EQ(stateName(), ReviewStateItemOpen::NAME);
    EXPECT_FALSE(help().skipButton()->visible());
    // The toggle has popped in.
    EXPECT_TRUE(help().toggleButton()->visible());
    EXPECT_DOUBLE_EQ(help().toggleButton()->clip()->part("helpIcon")->scaleX(), 1);
    // Once closed, the panel is taken off the display list, not just hidden. The help view itself
    // lives on, because it still carries the toggle.
    EXPECT_EQ(help().panel().panel()->parent(), nullptr);
    EXPECT_TRUE(review().worriesListView()->visible());
    EXPECT_TRUE(uiEnabled());
}

// One finger stays down through all the steps, so the button's text must follow the live position
// of the pages, in both directions, and not wait for a page to settle.
TEST_F(ReviewHelp, TheButtonReadsGoOnceMoreThanHalfOfPageTwoIsInAndSkipBack) {
    firstReview();
    const double w = screenWidth();
    // Starting at 0.8 of the width leaves room for the longest drag: 0.7 to the left ends at 0.1,
    // still on the screen.
    const rt::Point from{w * 0.8, 250};
    host.press(from.x, from.y);
    struct Step {
        double dx;
        const char* text;
    };
    // Each dx is a distance from the press point, not from the step before. With a page as wide as
    // the screen, -0.45 puts the list at index 0.45, which reads Skip, and -0.55 puts it at 0.55,
    // which reads Go. The sequence crosses the half three times: in, back out, and in again.
    for (const Step& s :
         {Step{-0.3, "Skip"}, Step{-0.45, "Skip"}, Step{-0.55, "Go"}, Step{-0.7, "Go"},
          Step{-0.45, "Skip"}, Step{-0.2, "Skip"}, Step{-0.6, "Go"}}) {
        host.advance(16);
        host.move(from.x + s.dx * w, from.y);
        EXPECT_EQ(skipText(), s.text) << s.dx;
    }
    // Let go at 0.6, past the half, the list settles forward on index 1, the second page, and the
    // second dot becomes the selected one.
    host.release(from.x - 0.6 * w, from.y);
    host.advance(1500);
    EXPECT_EQ(ReviewHelpView::pageAt(pageIndex()), 1);
    EXPECT_EQ(help().pageIndicator()->buttons()[1]->selected(), true);
}

// One way out of the help and what it should send: `toSecondPage` decides whether the test drags
// first, `flurry` is the event expected, and `action` is both the expected action and the suffix
// of the test's name, so it has to be unique and made of plain letters.
struct SkipCase {
    bool toSecondPage;
    const char* flurry;
    const char* action;
};

struct ReviewHelpSkip : ReviewHelp, ::testing::WithParamInterface<SkipCase> {};

TEST_P(ReviewHelpSkip, SkipAndGoAreTrackedByWhatTheButtonReads) {
    const SkipCase& c = GetParam();
    firstReview();
    if (c.toSecondPage) {
        dragPages(-0.7 * screenWidth());
        host.advance(1500);
    }
    pressSkip();
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, c.flurry), 1);
    // The two events together come to one, so the press sent the expected event and not the other
    // one as well.
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, "frettle-help-skip") +
                  count(TrackingEvent::FLURRY_EVENT, "frettle-help-go"),
              1);
    EXPECT_EQ(gaAction("Onboarding", c.action), 1);
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::BUTTON_TAP), 1);
    // Whichever text the button showed, closing the help starts the period once.
    host.advance(1500);
    EXPECT_EQ(count(AppEvent::START_FRETTLE), 1);
}

INSTANTIATE_TEST_SUITE_P(Pages, ReviewHelpSkip,
                         ::testing::Values(SkipCase{false, "frettle-help-skip", "Skip"},
                                           SkipCase{true, "frettle-help-go", "Go"}),
                         [](const auto& info) { return std::string(info.param.action); });

TEST_F(ReviewHelp, APageIsTrackedOncePerSettledChangeAndNeverAfterADotJump) {
    firstReview();
    // Less than half a page, so the list falls back to index 0. The settled page is the one
    // already tracked, and no second GESTURES may appear.
    dragPages(-0.3 * screenWidth());
    host.advance(1500);
    EXPECT_EQ(helpPages(), std::vector<std::string>{"GESTURES"}) << "snapped back: no change";
    const double w = screenWidth();
    host.press(w * 0.8, 250);
    // Ten moves of 0.07 of the width add up to 0.7, taking the finger from 0.8 to 0.1, which is
    // also where it is released. The list is past the half well before that, yet the page is
    // tracked after it settles.
    for (int i = 1; i <= 10; ++i) {
        host.advance(16);
        host.move(w * 0.8 - 0.07 * w * i, 250);
    }
    EXPECT_EQ(helpPages().size(), 1u) << "not while dragging";
    host.release(w * 0.1, 250);
    host.advance(1500);
    EXPECT_EQ((helpPages()), (std::vector<std::string>{"GESTURES", "WORRY TIPS"}));
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, "Frettle Tool Tip - Worry Tips"), 1);
    pressDot(0);
    host.advance(1500);
    EXPECT_EQ(ReviewHelpView::pageAt(pageIndex()), 0);
    EXPECT_EQ(helpPages().size(), 2u) << "a jump is no page view";
    EXPECT_EQ(skipText(), "Skip");
}

// Times from the first press: the second dot is pressed at 300 ms, the lock is still on at 800 and
// is off by 1200. If the first jump's end released the lock, input would come back while the list
// was still moving.
TEST_F(ReviewHelp, ADotPressDuringAJumpKeepsInputLockedUntilTheLastJumpEnds) {
    firstReview();
    pressDot(1);
    EXPECT_FALSE(uiEnabled());
    host.advance(300);
    // A dot press is taken although the interface is locked, and it replaces the target at once;
    // Skip, pressed below under the same lock, is refused.
    pressDot(0);
    EXPECT_EQ(help().listTweenToIndex(), 0);
    // Past the end of the first jump: still locked, the second runs on.
    host.advance(500);
    EXPECT_FALSE(uiEnabled());
    pressSkip();
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, "frettle-help-skip"), 0) << "skip ignored";
    host.advance(400);
    EXPECT_TRUE(uiEnabled());
    // -1 stands for no jump under way; during a jump this is the index being travelled to.
    EXPECT_EQ(help().listTweenToIndex(), -1);
    EXPECT_NEAR(pageIndex(), 0, 1e-9);
}

TEST_F(ReviewHelp, DragsAndSkipDoNothingWhileItOpens) {
    boot(false);
    addWorry("The bus might be late");
    // Sent directly so that the test can stop in the middle of the opening.
    send(AppEvent::NAV_REVIEW);
    // Into the opening: the help fades in while the screen's transition runs.
    host.advance(300);
    // These two guard the timing: if the help were not up yet, or the lock already gone, the
    // presses below would test nothing.
    ASSERT_EQ(stateName(), ReviewStateHelp::NAME);
    ASSERT_FALSE(uiEnabled());
    pressSkip();
    drag({screenWidth() * 0.8, 250}, -0.7 * screenWidth(), 0, 6, 0);
    EXPECT_NEAR(pageIndex(), 0, 1e-9);
    // The log line shows that the press reached the button's handler and was turned down there,
    // and did not simply miss the button.
    EXPECT_TRUE(log.contains("ReviewHelpView ignored onSkip button because uiEnabled = false"));
    // Nothing is held back for later: when the opening has finished, the help is still up and the
    // period has not started.
    host.advance(2000);
    EXPECT_TRUE(help().showing());
    EXPECT_EQ(count(AppEvent::START_FRETTLE), 0);
}

TEST_F(ReviewHelp, LaterTheToggleGrowsTheHelpAndBackOrTheToggleClosesIt) {
    boot(true);
    addWorry("The bus might be late");
    openReview();
    EXPECT_EQ(stateName(), ReviewStateItemOpen::NAME);
    EXPECT_EQ(count(AppEvent::START_FRETTLE), 1);
    EXPECT_TRUE(help().toggleButton()->visible());
    EXPECT_FALSE(help().skipButton()->visible());
    struct Case {
        const char* how;
        bool byBack;
    };
    // The same opening is closed in two ways within one run, so the second pass also proves that
    // the help can be opened again after a close.
    for (const Case& c : {Case{"toggle", false}, Case{"back", true}}) {
        SCOPED_TRACE(c.how);
        tapOn(*help().toggleButton());
        EXPECT_EQ(stateName(), ReviewStateHelp::NAME);
        host.advance(1000);
        EXPECT_TRUE(help().showing());
        EXPECT_EQ(help().panel().panel()->parent(), help().asset().get());
        // The panel has grown to its full resting scale, exactly, with no remainder left by the
        // tween.
        EXPECT_DOUBLE_EQ(help().panel().panel()->scaleX(), help().panel().scaleX0);
        EXPECT_EQ(help().panel().rectangle()->currentFrame(), 1);
        if (c.byBack)
            EXPECT_FALSE(host.key(rt::Keys::BACK));
        else
            tapOn(*help().toggleButton());
        host.advance(1200);
        EXPECT_FALSE(help().showing());
        EXPECT_EQ(stateName(), ReviewStateItemOpen::NAME);
        // Back closes the help alone; the review stays the current screen.
        EXPECT_EQ(current(), "ReviewView");
    }
    EXPECT_EQ(gaAction("Frettle", "Open"), 2);
    // Two openings but one Close: closing by the back key does not send this action, the toggle
    // does.
    EXPECT_EQ(gaAction("Frettle", "Close"), 1);
    // Each opening tracks the first page again.
    EXPECT_EQ(helpPages(), (std::vector<std::string>{"GESTURES", "GESTURES"}));
}

TEST_F(ReviewHelp, LeavingTheReviewDuringADotJumpGivesTheInterfaceBack) {
    firstReview();
    pressDot(1);
    host.advance(100);
    ASSERT_FALSE(uiEnabled());
    // A weak pointer, so that the test itself does not keep the screen alive and spoil the check
    // below.
    std::weak_ptr<ReviewView> left = built;
    // The hardware back key is the help's: the way out is the period's end or a request.
    send(AppEvent::NAV_HOME);
    host.advance(3000);
    EXPECT_NE(current(), "ReviewView");
    // Either outcome will do: the view is destroyed, or something still holds it but it has been
    // released.
    EXPECT_TRUE(left.expired() || left.lock()->released());
    // The jump that took the lock never reached its end, so leaving the screen has to give it
    // back; otherwise the next screen would not react to input.
    EXPECT_TRUE(uiEnabled());
    EXPECT_EQ(count(AppEvent::START_FRETTLE), 0) << "the help never closed";
}

using frettle_test::ScreenSize;

struct ReviewHelpAtSize : ReviewHelp, ::testing::WithParamInterface<ScreenSize> {
    // GoogleTest sets the parameter before it constructs the fixture, so it can be read here, in
    // time for the resize.
    ReviewHelpAtSize() : ReviewHelp(GetParam().width, GetParam().height) {}
};

TEST_P(ReviewHelpAtSize, PagesKeepTheirProportionsCentredBelowATopMargin) {
    firstReview();
    const double w = GetParam().width, h = GetParam().height, sx = w / 750;
    // The scale comes from the height left between the two margins, not from the width. At 375 by
    // 667, sx is 0.5, the room is 667 - 57.5 - 37.5 = 572 and k is 0.5, so x is 0. At 1080 by
    // 2340, sx is 1.44 and k about 1.806; the content is then about 1355 wide and x about -137,
    // overhanging equally on both sides.
    const double k = (h - 115 * sx - 75 * sx) / 1144;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto page = std::dynamic_pointer_cast<ReviewHelpPage>(help().listView()->getChildItem(i));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->content(), nullptr);
        EXPECT_DOUBLE_EQ(page->content()->scaleX(), k);
        EXPECT_DOUBLE_EQ(page->content()->scaleY(), k);
        EXPECT_DOUBLE_EQ(page->content()->x(), (w - 750 * k) / 2);
        EXPECT_DOUBLE_EQ(page->content()->y(), 75 * sx);
    }
    EXPECT_EQ(help().listView()->getChildItem(0)->asVisualItem()->name(),
              "ReviewHelpListItem01GesturesView");
    // Bounds are taken in stage coordinates, to compare with the screen size: the button spans the
    // full width, ends at the bottom edge, and the background begins where the button does, each
    // within one pixel.
    const rt::Rect skip = help().skipButton()->getBounds(nullptr);
    EXPECT_NEAR(skip.width, w, 1);
    EXPECT_NEAR(skip.bottom(), h, 1);
    EXPECT_NEAR(help().background()->getBounds(nullptr).top(), skip.top(), 1);
}

// The two shapes differ on purpose of the formula: on the first k equals sx, on the taller one it
// is larger, so scaling by width alone would fail there.
INSTANTIATE_TEST_SUITE_P(Phones, ReviewHelpAtSize,
                         ::testing::Values(ScreenSize{375, 667}, ScreenSize{1080, 2340}),
                         frettle_test::sizeName);

}  // namespace
}  // namespace frettle::reviewtest
