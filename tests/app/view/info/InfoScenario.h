#pragma once

// The real app on the headless host with the real About, Credits and Emergency Help screens and
// the real phone controller; intro and home are stand-ins. Links and calls land in the host's
// record of opened addresses, dialogs in a recording alert.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/alert/NativeAlerts.h"
#include "runtime/alert/RecordingAlert.h"
#include "runtime/platform/Platform.h"
#include "src/view/info/AboutListItem.h"
#include "src/view/info/AboutView.h"
#include "src/view/info/CreditsListItem.h"
#include "src/view/info/CreditsView.h"
#include "src/view/info/HelpListItem.h"
#include "src/view/info/HelpView.h"
#include "tests/support/AppScenario.h"

namespace frettle {
class HomeView;
class IntroView;
}  // namespace frettle

namespace frettle::infotest {

using frettle_test::Heard;

struct InfoScenario : frettle_test::AppScenarioBase {
    std::shared_ptr<rt::RecordingAlert> alert = std::make_shared<rt::RecordingAlert>();
    rt::PlatformInfo platformBefore = rt::PlatformInfo::current();

    InfoScenario(int width = 375, int height = 667) : AppScenarioBase(width, height) {}

    void SetUp() override {
        openStore();
        setLocalTime(14, 37);
        rt::NativeAlerts::install(alert);
    }
    void TearDown() override {
        closeApp();
        restoreRealScreens<IntroView, HomeView>();
        forgetApp();
        rt::NativeAlerts::reset();
        rt::PlatformInfo::current() = platformBefore;
    }

    // Before boot: the device the app finds when it starts.
    static void runOnIOS() { rt::PlatformInfo::current().version = "IOS 17,0,0"; }
    static void runOnAndroid() {
        rt::PlatformInfo::current().version = "AND 14,0,0";
        rt::PlatformInfo::current().manufacturer = "Android Pixel";
    }

    // Start-up through the splash to the intro stand-in.
    void boot() {
        startApp([] {
            standIn<IntroView>();
            standIn<HomeView>();
        });
        hearSounds();
        hearTracking({TrackingEvent::FLURRY_EVENT, TrackingEvent::GA_SCREEN_VIEW});
        hearGaEvents();
        hearRequests({AppEvent::NAV_HOME, AppEvent::MAKE_CALL});
        host.advance(3000);
        ASSERT_EQ(current(), "IntroView");
        // A period is set, so that home is where Back leads.
        frettle().setFrettle(Time(21, 30), 600);
    }
    // Boots and opens the screen of `request`, displayed; the record starts empty there.
    template <class Screen>
    Screen& open(const std::string& request) {
        boot();
        send(request);
        host.advance(1500);
        auto* screen = currentAs<Screen>();
        if (!screen || !screen->list()) throw std::logic_error("the screen did not open");
        heard.clear();
        return *screen;
    }
    HelpView& openHelp() { return open<HelpView>(AppEvent::NAV_HELP); }

    const std::vector<std::string>& opened() { return host.addresses().opened(); }

    // A finger dragging the list up by `dy` screen pixels from the middle of the screen, then
    // held still (no throw) and lifted, and time for the list to settle.
    void dragList(double dy, int restFrames = 8) {
        rt::Point from{host.stage().stageWidth() / 2.0, host.stage().stageHeight() / 2.0};
        drag(from, 0, dy, 12, restFrames);
        host.advance(1500);
    }
    // Drags Emergency Help until the part of the block lies well inside the list's window.
    void bringIntoView(InfoView& screen, const rt::DisplayObject& part) {
        for (int i = 0; i < 10; ++i) {
            rt::Rect window = screen.list()->getBounds(nullptr);
            rt::Rect b = part.getBounds(nullptr);
            if (b.y >= window.y && b.y + b.height <= window.y + window.height) return;
            dragList(-window.height / 3);
        }
        throw std::logic_error("the part never came into view");
    }
};

}  // namespace frettle::infotest
