#pragma once

// The real app on the headless host with the real home screen. The screens around it (intro,
// add worry, review, My Worries help) are stand-ins that only record that they were asked for;
// the real ones are put back afterwards.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/display/TextField.h"
#include "src/view/IIntroView.h"
#include "src/view/home/FrettleStateLocked.h"
#include "src/view/home/FrettleStateReady.h"
#include "src/view/home/FrettleStateUnlocked.h"
#include "src/view/home/HomeView.h"
#include "tests/support/AppScenario.h"

namespace frettle {
class AddWorryView;
class IntroView;
class ReviewView;
}  // namespace frettle

namespace frettle::hometest {

using frettle_test::Heard;
using frettle_test::StandInScreen;

// An intro whose onboarding pages are up (or not, when its sheet went straight home).
inline bool g_introShowsHelp = true;
class IntroStandIn : public StandInScreen, public IIntroView {
public:
    using StandInScreen::StandInScreen;
    bool isDisplayingHelp() const override { return g_introShowsHelp; }
};

struct HomeScenario : frettle_test::AppScenarioBase {
    // The app's own intro instead of the stand-in.
    bool realIntro = false;
    // The home screen navigation built last.
    std::weak_ptr<HomeView> built;

    void SetUp() override {
        g_introShowsHelp = true;
        openStore();
        // 2026-03-10 14:37 local.
        setLocalTime(14, 37);
    }
    void TearDown() override {
        closeApp();
        restoreRealScreens<IntroView, AddWorryView, ReviewView>();
        forgetApp();
    }

    void standIns() {
        // The real home screen, remembered as it is built (before navigation shows it).
        registerWatched(built);
        if (!realIntro) standIn<IntroView, IntroStandIn>();
        standIn<AddWorryView>();
        standIn<ReviewView>();
    }

    // Start-up and the splash, up to the intro stand-in.
    void boot() {
        startApp([this] { standIns(); });
        hearSounds();
        hearTracking({TrackingEvent::FLURRY_EVENT, TrackingEvent::GA_SCREEN_VIEW});
        hearGaEvents();
        hearRequests(
            {AppEvent::NAV_ADD_WORRY, AppEvent::NAV_REVIEW, AppEvent::NAV_MY_WORRIES_ONBOARDING});
        if (realIntro) return;
        host.advance(3000);
        ASSERT_EQ(current(), "IntroView");
    }
    // The period, as the set-period screen would store it.
    void setPeriod(int hours, int minutes, int durationSeconds = 900) {
        send(AppEvent::SET_FRETTLE,
             EventData{{"frettle", Time(hours, minutes)}, {"duration", durationSeconds}});
    }
    // Presents the home screen and runs `ms` of the clock (by default until it is displayed and
    // the first badge animation has ended).
    void goHome(double ms = 3000) {
        send(AppEvent::NAV_HOME);
        host.advance(ms);
    }
    void bootHome(int hours = 15, int minutes = 0) {
        boot();
        setPeriod(hours, minutes);
        goHome();
        ASSERT_EQ(current(), "HomeView");
    }

    // The latest home screen, from the moment it is built.
    HomeView& home() {
        auto view = built.lock();
        if (!view || view->released()) throw std::logic_error("there is no home screen");
        return *view;
    }
    // Runs the clock until the period model has just reported.
    void syncToReport() {
        bool reported = false;
        auto c = frettle().frettleSignal().connect(
            [&reported](const FrettleSignalData&) { reported = true; });
        for (int i = 0; i < 1100 && !reported; ++i) host.advance(1);
    }
    // Runs the clock in small steps until `done` holds (at most `ms`).
    template <class F>
    void advanceUntil(F done, double ms = 3000) {
        for (double t = 0; t < ms && !done(); t += 5) host.advance(5);
    }
    std::string stateName() {
        return home().frettleState() ? home().frettleState()->name() : "none";
    }

    // Moves the wall clock (not the monotonic one) so that the period starts in `ms`.
    void periodStartsIn(std::int64_t ms) {
        auto now = host.clock().epochMs();
        auto window = frettle().windowAt(now);
        auto start = window.inside ? frettle().windowAt(window.endMs + 1).startMs : window.startMs;
        host.clock().setEpochMs(start - ms);
    }
    // Moves the wall clock so that the running period ends in `ms`.
    void periodEndsIn(std::int64_t ms) {
        auto window = frettle().windowAt(host.clock().epochMs());
        ASSERT_TRUE(window.inside);
        host.clock().setEpochMs(window.endMs - ms);
    }

    // A part of the badge's content.
    rt::DisplayObjectPtr badge(const std::string& path) {
        return home().worryButton()->clip()->part<rt::DisplayContainer>("content")->part(path);
    }
    std::string badgeText(const std::string& path) {
        auto field = std::dynamic_pointer_cast<rt::TextField>(badge(path + ".label.text"));
        return field ? field->text() : "<no text field>";
    }

    void pressBadge() {
        rt::Point p = centreOf(*badge("greyCircle"));
        host.press(p.x, p.y);
        host.release(p.x, p.y);
    }
    void pressAddButton() {
        rt::Point p = centreOf(*home().addButton()->clip()->part("content"));
        host.press(p.x, p.y);
        host.release(p.x, p.y);
    }
};

}  // namespace frettle::hometest
