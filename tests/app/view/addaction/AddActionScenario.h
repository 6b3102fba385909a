#pragma once

// The real app on the headless host inside the period (14:30 to 14:45 on the test day, the clock
// at 14:37), with the real review and add-action screens: the add-action screen is opened as
// the review's add-actions button opens it. The intro is a stand-in.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "runtime/Runtime.h"
#include "runtime/platform/Platform.h"
#include "runtime/textinput/TextInputService.h"
#include "src/model/WorryList.h"
#include "src/view/addaction/AddActionView.h"
#include "src/view/review/ReviewView.h"
#include "tests/support/AppScenario.h"

namespace frettle {
class IntroView;
}  // namespace frettle

namespace frettle::addactiontest {

using frettle_test::IntroStandIn;

struct AddActionScenario : frettle_test::AppScenarioBase {
    rt::PlatformInfo savedPlatform = rt::PlatformInfo::current();
    std::weak_ptr<ReviewView> review;
    std::weak_ptr<AddActionView> built;

    void SetUp() override {
        openStore();
        setLocalTime(14, 37);
    }
    void TearDown() override {
        closeApp();
        restoreRealScreens<IntroView, ReviewView, AddActionView>();
        forgetApp();
        rt::PlatformInfo::current() = savedPlatform;
    }

    static void usePlatform(const std::string& version, const std::string& manufacturer) {
        auto& p = rt::PlatformInfo::current();
        p.version = version;
        p.manufacturer = manufacturer;
    }

    // Start-up (the review's help seen before) up to the intro, with the period running.
    void boot() {
        store(Settings::FRETTLE_HELP_VIEWED, std::int64_t{1});
        startApp([this] {
            standIn<IntroView, IntroStandIn>();
            registerWatched(review);
            registerWatched(built);
        });
        hearSounds();
        hearRequests({AppEvent::ADD_ACTION, AppEvent::NAV_CLOSE_VIEW, AppEvent::NAV_ADD_ACTION});
        host.advance(3000);
        ASSERT_EQ(current(), "IntroView");
        send(AppEvent::SET_FRETTLE, EventData{{"frettle", Time(14, 30)}, {"duration", 900}});
    }
    // Counted once unless told: a worry that has come back to mind.
    WorryPtr addWorry(const std::string& text, int count = 1) {
        return AppScenarioBase::addWorry(text, count);
    }
    // The review, then the add-action screen for its first worry, displayed and editing.
    void openAddAction() {
        send(AppEvent::NAV_REVIEW);
        host.advance(2000);
        ASSERT_EQ(current(), "ReviewView");
        reviewScreen().addAction(reviewScreen().worries().front());
        host.advance(1500);
        ASSERT_EQ(current(), "AddActionView");
        ASSERT_TRUE(screen().nativeText());
    }

    ReviewView& reviewScreen() {
        auto view = review.lock();
        if (!view || view->released()) throw std::logic_error("there is no review screen");
        return *view;
    }
    AddActionView& screen() {
        auto view = built.lock();
        if (!view) throw std::logic_error("the add-action screen is gone");
        return *view;
    }
    NativeText& field() { return *screen().nativeText(); }
    rt::TextInputService& textInput() { return host.runtime().textInput(); }
    void type(const std::string& text) {
        ASSERT_TRUE(host.typeText(text)) << "no field has the focus";
    }
    void pressOk() { tapOn(*screen().okButton()); }
    void pressBack() { tapOn(*screen().backButton()); }
    int clicks() const { return count(SoundEvent::PLAY_SFX, SoundEvent::BUTTON_TAP); }
    // The label of the last NAV_CLOSE_VIEW, or "" when none was sent.
    std::string closedWith() const {
        const auto* closed = last(AppEvent::NAV_CLOSE_VIEW);
        return closed && closed->data ? closed->data->text("label") : "";
    }
};

}  // namespace frettle::addactiontest
