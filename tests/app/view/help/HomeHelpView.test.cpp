// The home help overlay on the real home screen, driven by real presses on its toggle: the
// animations and their interface lock, the back key, the corner place at two screen sizes,
// tracking, and what is left when the home screen goes while the help is open.

#include <gtest/gtest.h>

#include "runtime/display/Shape.h"
#include "runtime/event/InputEvents.h"
#include "src/view/help/HomeHelpView.h"
#include "tests/app/view/home/HomeScenario.h"

namespace frettle::hometest {
namespace {

// Adds the help's own shorthand to the home screen scenario. The help is looked up through the
// home screen at each call, so no reference outlives a change of screen.
struct HomeHelp : HomeScenario {
    HomeHelpView& help() { return *home().homeHelpView(); }
    // A real tap at the button's place on the stage, so whatever covers the button or locks the
    // interface has its say.
    void pressToggle() { tapOn(*help().toggleButton()); }
    // Opened (or closed) and every animation over.
    void toggleAndSettle() {
        // A second is enough for either animation to end, and for the interface lock to be lifted
        // with it.
        pressToggle();
        host.advance(1000);
    }
    // Counts the help's own events by category, action and label. An event without a category or
    // action reads as empty text and simply doesn't match.
    int gaEvents(const std::string& action) {
        int n = 0;
        for (const auto& h : heard)
            if (h.type == TrackingEvent::GA_EVENT &&
                h.data->getOr<std::string>(TrackingEvent::CATEGORY, "") == "Home" &&
                h.data->getOr<std::string>(TrackingEvent::ACTION, "") == action &&
                h.what == "Tool Tip")
                ++n;
        return n;
    }
    rt::DisplayContainer& helpLayer() { return *main->helpContainer(); }
};

TEST_F(HomeHelp, OpensIntoTheHelpLayerAndClosesBackOntoTheHomeScreen) {
    bootHome();
    EXPECT_EQ(help().view()->parent(), home().asset().get());
    // The last child is drawn on top, so the toggle can't be covered by anything on the home
    // screen.
    EXPECT_EQ(home().asset()->getChildAt(home().asset()->numChildren() - 1), help().view());
    EXPECT_EQ(help().panel().panel()->parent(), nullptr) << "the panel waits detached";

    toggleAndSettle();
    EXPECT_TRUE(help().showing());
    // While open, the help lives in a layer outside the home screen. Both the move there and the
    // move back are checked, as the toggle has to work from either parent.
    EXPECT_EQ(help().view()->parent(), &helpLayer());
    EXPECT_EQ(home().openHelpView(), &help());
    EXPECT_TRUE(help().toggleButton()->selected());
    EXPECT_TRUE(help().toggleButton()->clip()->part("closeIcon")->visible());
    EXPECT_FALSE(help().toggleButton()->clip()->part("helpIcon")->visible());
    EXPECT_DOUBLE_EQ(help().addCard()->alpha(), 1);
    EXPECT_DOUBLE_EQ(help().panel().panel()->x(), 0);
    // Fully open means the scale the panel was laid out with, not a scale of 1.
    EXPECT_DOUBLE_EQ(help().panel().panel()->scaleX(), help().panel().scaleX0);
    EXPECT_EQ(help().panel().rectangle()->currentFrame(), 1);
    EXPECT_TRUE(uiEnabled());

    toggleAndSettle();
    EXPECT_FALSE(help().showing());
    EXPECT_EQ(help().view()->parent(), home().asset().get());
    // An empty layer matters: a view left in it would lie over the screens below.
    EXPECT_EQ(helpLayer().numChildren(), 0);
    EXPECT_EQ(home().openHelpView(), nullptr);
    EXPECT_EQ(help().panel().panel()->parent(), nullptr);
    EXPECT_TRUE(help().toggleButton()->clip()->part("helpIcon")->visible());
    EXPECT_TRUE(uiEnabled());
}

TEST_F(HomeHelp, TogglePressesDuringEitherAnimationAreIgnored) {
    bootHome();
    struct Case {
        const char* when;
        bool openFirst;
        bool showingAfter;
    };
    // The first row starts with the help closed, the second opens it beforehand. Four presses
    // follow in each; if all were heeded, the help would end up where it started, which is the
    // opposite of what is expected.
    for (const Case& c : {Case{"opening", false, true}, Case{"closing", true, false}}) {
        SCOPED_TRACE(c.when);
        if (c.openFirst) toggleAndSettle();
        pressToggle();
        for (double at : {50.0, 200.0, 400.0}) {
            host.advance(at == 50 ? 50 : 150);
            EXPECT_FALSE(uiEnabled()) << at;
            pressToggle();
        }
        host.advance(1000);
        EXPECT_EQ(help().showing(), c.showingAfter);
        EXPECT_TRUE(uiEnabled());
        // Closes the help again, so the next row starts from the same state.
        if (help().showing()) toggleAndSettle();
    }
    EXPECT_TRUE(log.contains("HomeHelpView ignored toggle button because uiEnabled = false"));
}

TEST_F(HomeHelp, BackClosesTheOpenHelpInsteadOfLeavingTheApp) {
    bootHome();
    toggleAndSettle();
    // False means the app used the key itself; true, further down, means it is left to the
    // platform, which then leaves the app.
    EXPECT_FALSE(host.key(rt::Keys::BACK)) << "kept from the platform";
    EXPECT_EQ(gaEvents("Back"), 1);
    host.advance(1000);
    EXPECT_FALSE(help().showing());
    EXPECT_EQ(current(), "HomeView");
    // Closed, the home screen leaves the app again.
    EXPECT_TRUE(host.key(rt::Keys::BACK));
    // Still one: with the help closed, the key is no longer the help's to track.
    EXPECT_EQ(gaEvents("Back"), 1);
}

TEST_F(HomeHelp, ThePanelClosesWhenPressed) {
    bootHome();
    toggleAndSettle();
    // Pressing the open card closes the help just as the toggle does, and is tracked under the
    // same action.
    tapOn(*help().addCard());
    host.advance(1000);
    EXPECT_FALSE(help().showing());
    EXPECT_EQ(gaEvents("Close"), 1);
}

TEST_F(HomeHelp, TracksOpeningAndClosingAndTheHomeScreenAfterwards) {
    bootHome();
    // Showing the home screen has already been tracked while booting, so later counts are measured
    // from here.
    const int homeViews = count(TrackingEvent::GA_SCREEN_VIEW, "Home");
    pressToggle();
    EXPECT_EQ(gaEvents("Open"), 1);
    // The press is tracked at once, but the help counts as a viewed screen only when its animation
    // is over. Closing works the same way for the home screen.
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, "screen-home-help"), 0) << "not before it opened";
    host.advance(1000);
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, "screen-home-help"), 1);
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, "Home Tool Tip"), 1);
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::BUTTON_TAP), 1);
    pressToggle();
    EXPECT_EQ(gaEvents("Close"), 1);
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, "Home"), homeViews) << "not before it closed";
    host.advance(1000);
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, "Home"), homeViews + 1);
    EXPECT_EQ(last(TrackingEvent::GA_SCREEN_VIEW)->what, "Home");
}

TEST_F(HomeHelp, PressingTheToggleStopsTheFirstTimeMyWorriesHelp) {
    boot();
    // The period is set before the home screen is built, which is why this test boots in steps
    // instead of calling bootHome.
    setPeriod(15, 0);
    send(AppEvent::NAV_HOME);
    advanceUntil([this] { return !built.expired() && home().myWorriesOnboardingPending(); });
    ASSERT_TRUE(home().myWorriesOnboardingPending());
    pressToggle();
    EXPECT_FALSE(home().myWorriesOnboardingPending());
    // Long enough for a help that was merely put off to appear after all. The press must also
    // still do its own work and open the home help.
    host.advance(2000);
    EXPECT_EQ(count(AppEvent::NAV_MY_WORRIES_ONBOARDING), 0);
    EXPECT_TRUE(help().showing());
}

// A screen that covers the whole stage and counts the presses it gets.
class TappableScreen : public StandInScreen {
public:
    // Static, so the test can read it without holding on to the screen. It therefore carries over
    // from one screen to the next and has to be reset at the start of a test.
    static inline int presses = 0;
    TappableScreen(DispatcherPtr d, std::shared_ptr<const EventData> data, const std::string& name)
        : StandInScreen(std::move(d), std::move(data), name) {
        // The filled shape gives a tap something to hit anywhere on the stage.
        auto cover = rt::Shape::create("cover");
        cover->graphics().beginFill(0xFFFFFF);
        cover->graphics().drawRect(0, 0, 2000, 2000);
        cover->graphics().endFill();
        std::static_pointer_cast<rt::DisplayContainer>(view())->addChild(cover);
        // The handler captures nothing and touches only the static counter, so it doesn't depend
        // on the screen's own state.
        _press = view()->connect(rt::PointerEvents::DOWN, [](rt::Event&) { ++presses; });
    }

private:
    rt::Connection _press;
};

TEST_F(HomeHelp, TheHomeScreenReplacedUnderItsOpenHelpLeavesNothingBehind) {
    TappableScreen::presses = 0;
    bootHome();
    // The review screen is swapped for the counting one, so the test can tell whether a tap gets
    // through to the screen beneath.
    standIn<ReviewView, TappableScreen>();
    int closed = 0;
    auto heardClosed =
        main->dispatcher()->connect(AppEvent::HELP_CLOSED, [&closed](rt::Event&) { ++closed; });
    // Once opening and once fully open.
    for (double openFor : {100.0, 1000.0}) {
        SCOPED_TRACE(openFor);
        closed = 0;
        // The second round starts on the review screen where the first one ended, and has to go
        // home first.
        if (current() != "HomeView") goHome();
        ASSERT_EQ(current(), "HomeView");
        pressToggle();
        host.advance(openFor);
        // Sent directly instead of pressed. After 100 ms the help is still opening and holds the
        // interface lock, so a button could not be used.
        send(AppEvent::NAV_REVIEW);
        host.advance(2000);
        ASSERT_EQ(current(), "ReviewView");
        EXPECT_TRUE(built.expired() || built.lock()->released());
        // Exactly one close is reported, although nobody closed the help: its owner went away, and
        // listeners still have to hear of it.
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(helpLayer().numChildren(), 0);
        EXPECT_TRUE(uiEnabled());
        const int before = TappableScreen::presses;
        // A shade left over the stage would swallow this tap, and the count would not move.
        host.tap(100, 300);
        EXPECT_EQ(TappableScreen::presses, before + 1);
        // The back key goes to the screen, not to the help that was.
        auto* review = currentAs<AppView>();
        ASSERT_NE(review, nullptr);
        EXPECT_EQ(review->openHelpView(), nullptr);
    }
}

using frettle_test::ScreenSize;

struct HomeHelpAtSize : HomeHelp, ::testing::WithParamInterface<ScreenSize> {};

TEST_P(HomeHelpAtSize, TheToggleIs115DesignUnitsWideFlushWithTheCorner) {
    // Resized before booting, so the home screen is built at this size from the start. A resize of
    // a running screen is tested separately below.
    host.resize(GetParam().width, GetParam().height);
    bootHome();
    // The design is 750 units wide. On 375 pixels the factor is 0.5 and the toggle is 57.5 wide;
    // on 1080 it is 1.44, which gives 165.6. A difference of one pixel is allowed for rounding.
    const double sx = GetParam().width / 750.0;
    const rt::Rect toggle = help().toggleButton()->getBounds(nullptr);
    EXPECT_NEAR(toggle.width, 115 * sx, 1);
    EXPECT_NEAR(toggle.right(), GetParam().width, 1);
    EXPECT_NEAR(toggle.bottom(), GetParam().height, 1);
    // The open panel stops at the toggle's band; its tip points down at the toggle.
    toggleAndSettle();
    const rt::Rect panel = help().panel().panel()->part("bg")->getBounds(nullptr);
    EXPECT_NEAR(panel.width, GetParam().width, 1);
    // On the 375 by 667 screen the panel ends at 667 - 57.5 = 609.5, exactly where the toggle
    // begins.
    EXPECT_NEAR(panel.bottom(), GetParam().height - 115 * sx, 1);
    const rt::Rect tip = help().panel().pointer()->getBounds(nullptr);
    EXPECT_GT(tip.left(), toggle.left());
    EXPECT_LT(tip.right(), toggle.right());
    // The tip ends 36 units from the right edge, 18 pixels on the narrow screen, and so at 357
    // there.
    EXPECT_NEAR(tip.right(), GetParam().width - 36 * sx, 1);
    // The shade over the home screen covers the whole window, a tablet's too.
    auto asset = std::dynamic_pointer_cast<rt::DisplayContainer>(help().view());
    ASSERT_TRUE(asset);
    const rt::Rect shade = asset->part("bg")->getBounds(nullptr);
    EXPECT_NEAR(shade.left(), 0, 1);
    EXPECT_NEAR(shade.top(), 0, 1);
    EXPECT_NEAR(shade.width, GetParam().width, 1);
    EXPECT_NEAR(shade.height, GetParam().height, 1);
}

// Two tall screens and one of 3 to 4, as height and width must not be assumed to go together.
INSTANTIATE_TEST_SUITE_P(Screens, HomeHelpAtSize,
                         ::testing::Values(ScreenSize{375, 667}, ScreenSize{1080, 2340},
                                           ScreenSize{768, 1024}),
                         frettle_test::sizeName);

}  // namespace
}  // namespace frettle::hometest

namespace frettle::hometest {
namespace {

TEST_F(HomeHelp, AfterAResizeTheToggleAndTheShrunkenPanelFollowTheScreen) {
    bootHome();
    // Opened and closed once before the resize, so the panel is shrunken and detached when the
    // size changes. That is when it could most easily keep its old measures.
    toggleAndSettle();
    toggleAndSettle();
    host.resize(600, 800);
    host.advance(500);
    // The factor is 0.8 here, so the toggle becomes 92 pixels wide and the open panel must end at
    // 708.
    const double sx = 600 / 750.0;
    const rt::Rect toggle = help().toggleButton()->getBounds(nullptr);
    EXPECT_NEAR(toggle.width, 115 * sx, 1);
    EXPECT_NEAR(toggle.right(), 600, 1);
    EXPECT_NEAR(toggle.bottom(), 800, 1);
    const rt::Rect icon = help().toggleButton()->clip()->part("helpIcon")->getBounds(nullptr);
    // Closed, the panel is as small as the help icon, so this scale depends on both the icon's new
    // width and the new screen width. A scale kept from before the resize would make the panel
    // grow out of the wrong size.
    EXPECT_NEAR(help().panel().scaleClosed, icon.width / (600 * HelpPanel::ICON_SHARE), 1e-6);
    // Opened from the new corner, it fills the new screen above the band.
    toggleAndSettle();
    const rt::Rect open = help().panel().panel()->part("bg")->getBounds(nullptr);
    EXPECT_NEAR(open.width, 600, 1);
    EXPECT_NEAR(open.bottom(), 800 - 115 * sx, 1);
}

}  // namespace
}  // namespace frettle::hometest
