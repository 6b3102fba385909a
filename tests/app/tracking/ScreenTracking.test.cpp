// Every screen the app shows tells navigation its own tracking names: names from the tracking
// tables, one Flurry name per screen; and only the screens a user leaves the app from leave the
// back key to the platform.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/home/HomeView.h"
#include "tests/support/AppScenario.h"

namespace frettle {
namespace {

struct Seen {
    std::optional<std::string> flurry, ga;
    bool leavesApp = false;
};

struct ScreenTracking : frettle_test::AppScenarioBase {
    std::map<std::string, Seen> seen;

    // What navigation reports for the screen on top, and whether it leaves the back key to the
    // platform.
    void look() {
        AppViewPtr view = currentView();
        ASSERT_TRUE(view);
        seen[current()] = {nav().currentViewFlurryTrackingId(), nav().currentViewGATrackingId(),
                           view->leavesAppOnBack()};
    }
    void request(const std::string& type, EventData data = {}) {
        send(type, std::move(data));
        host.advance(3000);
    }
};

bool listed(const std::vector<std::string>& table, const std::optional<std::string>& id) {
    return id && std::find(table.begin(), table.end(), *id) != table.end();
}

TEST_F(ScreenTracking, EachScreenReportsItsOwnNamesFromTheTables) {
    setLocalTime(14, 37);
    startApp([] {});
    host.advance(600);
    look();  // the splash
    host.advance(3000);
    look();  // the intro
    request(AppEvent::NAV_HOME);
    look();  // no period yet: the prompt
    request(AppEvent::NAV_SET_TIME);
    look();
    send(AppEvent::SET_FRETTLE, EventData{{"frettle", Time(21, 30)}, {"duration", 900}});
    request(AppEvent::NAV_HOME);
    look();
    tapOn(*currentAs<HomeView>()->addButton());
    host.advance(3000);
    look();

    ASSERT_EQ(seen.size(), 6u) << "six screens on the way";
    std::map<std::string, std::string> byFlurry;
    for (const auto& [screen, s] : seen) {
        if (screen == "ForceSetTimeView") {
            EXPECT_FALSE(s.flurry) << "the prompt is not a screen of its own in the reports";
            EXPECT_FALSE(s.ga);
            continue;
        }
        EXPECT_TRUE(listed(FlurryTrackingId::all(), s.flurry)) << screen;
        EXPECT_TRUE(listed(GATrackingId::all(), s.ga)) << screen;
        if (s.flurry) {
            auto [at, fresh] = byFlurry.emplace(*s.flurry, screen);
            EXPECT_TRUE(fresh) << screen << " and " << at->second << " report one name";
        }
    }
    for (const auto& [screen, s] : seen) {
        bool leaves = screen == "StartUpView" || screen == "IntroView" || screen == "HomeView";
        EXPECT_EQ(s.leavesApp, leaves) << screen;
    }
}

}  // namespace
}  // namespace frettle
