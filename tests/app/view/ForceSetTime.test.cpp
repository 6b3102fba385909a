/*
 * Checks the full-screen prompt that a user without a period meets on going home: its layout, the
 * press that leads on to the set-period screen, and the loop back to it until a period is
 * confirmed. The fixture boots the app, asks for home and lets a second of host time pass, so a
 * test starts with the prompt showing. Tests then drive the headless host and read back the view,
 * the recorded events or the rendered pixels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/display/BitmapData.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "tests/app/view/SetFrettleScenario.h"

namespace frettle::setfrettletest {
namespace {

struct ForceSetTime : SetFrettleScenario {
    // The cast gives null when another view is current, and the throw then names the cause. The
    // reference is borrowed, so fetch it again after any navigation.
    ForceSetTimeView& prompt() {
        auto* nav = AppComponent::controllerAs<NavigationController>(ControllerList::ROOT_NAV);
        auto* view = dynamic_cast<ForceSetTimeView*>(nav->currentView().get());
        if (!view) throw std::logic_error("the prompt is not showing");
        return *view;
    }
    // A failed ASSERT returns from this helper only, not from the test that called it; prompt()
    // then throws if the wrong view is up.
    void showPrompt() {
        boot();
        send(AppEvent::NAV_HOME);
        host.advance(1000);
        ASSERT_EQ(current(), "ForceSetTimeView");
    }
};

TEST_F(ForceSetTime, FillsTheScreenWithItsCallToActionCentred) {
    for (auto [w, h] : {std::pair{375, 667}, std::pair{414, 896}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        host.resize(w, h);
        showPrompt();
        auto clip = prompt().worryButton()->clip();
        rt::Rect bg = clip->part("bg")->getBounds(nullptr);
        rt::Rect content = clip->part("content")->getBounds(nullptr);
        EXPECT_NEAR(bg.x, 0, 1e-6);
        EXPECT_NEAR(bg.y, 0, 1e-6);
        EXPECT_NEAR(bg.width, w, 1e-6);
        EXPECT_NEAR(bg.height, h, 1e-6);
        // The width follows the screen: 375 gives 164.5 and 414 gives about 181.6.
        EXPECT_NEAR(content.width, w * 329.0 / 750, 1e-6);
        EXPECT_NEAR(content.x + content.width / 2, w / 2.0, 1e-6);
        EXPECT_NEAR(content.y + content.height / 2, h / 2.0, 1e-6);
        // The next size boots the app again inside the same test, so the old main view, the
        // recorded events and the registries go first.
        main->removeFromParent();
        main.reset();
        heard.clear();
        AppComponent::clearRegistries();
    }
}

TEST_F(ForceSetTime, APressAnywhereOpensTheSetPeriodScreenWithoutTracking) {
    for (auto [x, y] : {std::pair{10.0, 10.0}, std::pair{187.0, 333.0}, std::pair{370.0, 660.0}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        showPrompt();
        auto* nav = AppComponent::controllerAs<NavigationController>(ControllerList::ROOT_NAV);
        EXPECT_EQ(nav->currentViewGATrackingId(), std::nullopt)
            << "the prompt is no screen of its own";
        EXPECT_EQ(nav->currentViewFlurryTrackingId(), std::nullopt);
        // Drops what booting and showing the prompt recorded, so the counts below belong to this
        // one press.
        heard.clear();
        host.press(x, y);
        host.release(x, y);
        EXPECT_EQ(what(SoundEvent::PLAY_SFX), std::vector<std::string>{SoundEvent::BUTTON_TAP});
        EXPECT_EQ(count(AppEvent::NAV_SET_TIME, ""), 1);
        // All the tracking is the set-period screen's, built for the request.
        EXPECT_EQ(what(TrackingEvent::GA_SCREEN_VIEW),
                  std::vector<std::string>{GATrackingId::SET_FRETTLE_SCREEN});
        EXPECT_EQ(what(TrackingEvent::FLURRY_EVENT),
                  std::vector<std::string>{FlurryTrackingId::SET_FRETTLE_SCREEN});
        EXPECT_TRUE(what(TrackingEvent::GA_EVENT).empty());
        host.advance(1000);
        EXPECT_EQ(current(), "SetFrettleView");
        main->removeFromParent();
        main.reset();
        heard.clear();
        AppComponent::clearRegistries();
    }
}

TEST_F(ForceSetTime, AFirstTimeUserCyclesUntilAPeriodIsConfirmed) {
    showPrompt();
    host.tap(187, 333);
    host.advance(3000);
    ASSERT_EQ(current(), "SetFrettleView");
    EXPECT_FALSE(backKey());
    host.advance(1500);
    EXPECT_EQ(current(), "ForceSetTimeView") << "Back without a period shows the prompt again";
    host.tap(187, 333);
    host.advance(3000);
    ASSERT_EQ(current(), "SetFrettleView");
    tapOn(*screen().nextButton());
    tapOn(*screen().okButton());
    host.advance(1500);
    EXPECT_EQ(current(), "HomeView");
    // The same request that brought up the prompt in showPrompt() now has to leave HomeView in
    // place.
    send(AppEvent::NAV_HOME);
    host.advance(1500);
    EXPECT_EQ(current(), "HomeView") << "once a period is set, home is home";
}

TEST_F(ForceSetTime, Screenshot) {
    showPrompt();
    host.advance(500);
    ASSERT_TRUE(host.saveScreenshot(shotPath("force-set-time")));
    const rt::BitmapData& frame = host.render();
    auto rgb = [&](int x, int y) { return frame.getPixel32(x, y) & 0xFFFFFF; };
    EXPECT_EQ(rgb(10, 10), 0x0072CEu) << "the blue backdrop reaches the corners";
    EXPECT_EQ(rgb(364, 656), 0x0072CEu);
    // The white disc of the call to action, above the middle of the screen.
    rt::Rect content = prompt().worryButton()->clip()->part("content")->getBounds(nullptr);
    // With a content width of 164.5 the sample lies 15 pixels below the top edge of the content,
    // on its centre line.
    EXPECT_EQ(rgb(static_cast<int>(content.x + content.width / 2),
                  static_cast<int>(content.y + content.width * 30 / 329)),
              0xFFFFFFu);
}

}  // namespace
}  // namespace frettle::setfrettletest
