#pragma once

// The real app on the headless host with the add-worry screen, reached as the home screen
// reaches it: the shared sheet unfolded to full size, then NAV_ADD_WORRY. The intro and home
// screens are stand-ins here (the whole road through the real home screen has its own test).

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "runtime/Runtime.h"
#include "runtime/platform/Platform.h"
#include "runtime/textinput/TextInputService.h"
#include "src/controller/PaperAnimationController.h"
#include "src/model/WorryList.h"
#include "src/view/addworry/AddWorryView.h"
#include "tests/support/AppScenario.h"

namespace frettle {
class HomeView;
class IntroView;
}  // namespace frettle

namespace frettle::addworrytest {

using frettle_test::Heard;
using frettle_test::StandInScreen;

enum class Os { Linux, IOS, Android };

inline const char* osName(Os os) {
    switch (os) {
        case Os::IOS:
            return "iOS";
        case Os::Android:
            return "Android";
        default:
            return "Linux";
    }
}

struct AddWorryScenario : frettle_test::AppScenarioBase {
    rt::PlatformInfo savedPlatform = rt::PlatformInfo::current();
    std::weak_ptr<AddWorryView> built;
    bool standInHome = true;

    void SetUp() override {
        openStore();
        setLocalTime(14, 37);
    }
    void TearDown() override {
        closeApp();
        // Only the real screens again, for whichever test runs next.
        restoreRealScreens<IntroView, HomeView, AddWorryView>();
        forgetApp();
        rt::PlatformInfo::current() = savedPlatform;
    }

    static void usePlatform(Os os) {
        auto& p = rt::PlatformInfo::current();
        switch (os) {
            case Os::IOS:
                p.version = "IOS 30,0,0";
                p.manufacturer = "Apple iPhone";
                break;
            case Os::Android:
                p.version = "AND 30,0,0";
                p.manufacturer = "Android Linux";
                break;
            case Os::Linux:
                p.version = "LNX 30,0,0";
                p.manufacturer = "Linux";
                break;
        }
    }

    void registerScreens() {
        standIn<IntroView>();
        if (standInHome) standIn<HomeView>();
        registerWatched(built);
    }

    // Start-up through the splash to the intro, with a period set so that home is the home screen.
    void boot(Os os = Os::Linux) {
        usePlatform(os);
        startApp([this] { registerScreens(); });
        hearSounds();
        hearTracking({TrackingEvent::FLURRY_EVENT});
        hearRequests({AppEvent::ADD_WORRY, AppEvent::NAV_HOME});
        host.advance(3000);
        ASSERT_EQ(current(), "IntroView");
        frettle().setFrettle(Time(21, 0), 600);
    }

    // What the home screen leaves behind when its add button has unfolded the sheet: its scale
    // and poses, and the sheet at full size on the screen being left.
    void unfoldSheetAsHomeDoes() {
        auto& p = paper();
        const Device& device = Device::currentDevice();
        p.setScale(device.scaleX());
        p.setIcon(PaperAnimationController::ICON_ADD);
        p.closedPosition = {device.centerX(), 300 * device.appScale(), 0.24, 0.9};
        p.openPosition = {device.centerX(), 300 * device.appScale(), 0.5, 0.553};
        p.expandedPosition = {device.centerX(), 465 * device.appScale(), 1, 1};
        auto screen = std::static_pointer_cast<rt::DisplayContainer>(nav().currentView()->view());
        p.attach(screen, screen->numChildren(), PaperAnimationController::STATE_EXPANDED);
    }

    // From the intro to the add-worry screen, displayed and editing.
    void openAddWorry(Os os = Os::Linux) {
        boot(os);
        unfoldSheetAsHomeDoes();
        send(AppEvent::NAV_ADD_WORRY);
        host.advance(1000);
        ASSERT_EQ(current(), "AddWorryView");
        ASSERT_TRUE(screen().nativeText());
    }

    AddWorryView& screen() {
        auto view = built.lock();
        if (!view) throw std::logic_error("the add-worry screen is gone");
        return *view;
    }
    PaperAnimationController& paper() {
        return *AppComponent::controllerAs<PaperAnimationController>(ControllerList::PAPER_ANIM);
    }
    WorryList& activeList() { return *AppComponent::modelAs<WorryList>(ModelList::WORRY_LIST); }
    rt::TextInputService& textInput() { return host.runtime().textInput(); }
    NativeText& field() { return *screen().nativeText(); }
    bool fieldFocused() { return field().nativeField()->focused(); }

    void type(const std::string& text) {
        ASSERT_TRUE(host.typeText(text)) << "no field has the focus";
    }
    void lineBreak() { host.key(rt::Keys::ENTER); }

    void pressOk() { tapOn(*screen().okButton()); }
    void pressBack() { tapOn(*screen().backButton()); }

    int clicks() const { return count(SoundEvent::PLAY_SFX, SoundEvent::BUTTON_TAP); }
};

}  // namespace frettle::addworrytest
