#pragma once

// The real app on the headless host with the real home screen and the two drop-down panels; the
// screens the menu leads to are stand-ins that only record that they were shown (and, for the
// back key, that it reached them).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "src/view/menu/MenuView.h"
#include "tests/app/view/home/HomeScenario.h"

namespace frettle {
class AboutView;
class CreditsView;
class HelpView;
class HistoryView;
class SetFrettleView;
class SettingsView;
}  // namespace frettle

namespace frettle::menutest {

using frettle_test::Heard;
using frettle_test::StandInScreen;

// Back key presses that reached a stand-in screen.
inline int g_backPresses = 0;
class BackCountingStandIn : public StandInScreen {
public:
    using StandInScreen::StandInScreen;
    void onKeyboardBack() override { ++g_backPresses; }
};

struct MenuScenario : hometest::HomeScenario {
    void SetUp() override {
        g_backPresses = 0;
        HomeScenario::SetUp();
    }
    void TearDown() override {
        HomeScenario::TearDown();
        restoreMenuScreens();
    }
    void menuStandIns() {
        standIn<HistoryView, BackCountingStandIn>();
        standIn<SettingsView, BackCountingStandIn>();
        standIn<AboutView, BackCountingStandIn>();
        standIn<HelpView, BackCountingStandIn>();
        standIn<CreditsView, BackCountingStandIn>();
        standIn<SetFrettleView, BackCountingStandIn>();
    }
    static void restoreMenuScreens() {
        restoreRealScreens<HistoryView, SettingsView, AboutView, HelpView, CreditsView,
                           SetFrettleView>();
    }
    // The home screen is up and the menu button shows.
    void bootMenuHome() {
        bootHome();
        menuStandIns();
        hearRequests({AppEvent::NAV_HOME, AppEvent::NAV_SET_TIME, AppEvent::NAV_HISTORY,
                      AppEvent::NAV_SETTINGS, AppEvent::NAV_ABOUT, AppEvent::NAV_HELP,
                      AppEvent::NAV_CREDITS, AppEvent::MENU_OPENING, AppEvent::MENU_CLOSED});
    }

    MenuView& menu() {
        auto* m = AppComponent::viewAs<MenuView>(ViewList::MENU);
        if (!m) throw std::logic_error("there is no menu");
        return *m;
    }
    // A tap on the menu button, and time for the panel to finish moving.
    void tapMenuButton(double settleMs = 700) {
        tapOn(*menu().menuButton());
        host.advance(settleMs);
    }
    // A tap where the panel shows `part`, and time for the panel to close.
    void tapEntry(const std::string& part, double settleMs = 700) {
        tapOn(*menu().menuPanel()->part(part));
        host.advance(settleMs);
    }
    // A GA event's field, or "" when the last such event lacks it.
    static std::string field(const Heard* h, const std::string& key) {
        return h && h->data ? h->data->getOr<std::string>(key, "") : "";
    }
};

}  // namespace frettle::menutest
