#pragma once

// The days journeys through the whole app live (in London, the week before Christmas 2026,
// with the platform's notification centre recording) and the steps they take again and again,
// by a finger on the headless host with every real screen: past the intro to home, and a worry
// written down from home.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/notifications/LocalNotifications.h"
#include "runtime/notifications/RecordingNotifications.h"
#include "src/toolkit/ui/button/Button.h"
#include "src/view/addworry/AddWorryView.h"
#include "src/view/home/HomeView.h"
#include "src/view/intro/IntroView.h"
#include "tests/support/AppScenario.h"

namespace frettle_test {

struct AppJourney : AppScenarioBase {
    using AppScenarioBase::AppScenarioBase;

    // The platform's notification centre outlives the app between launches.
    std::shared_ptr<rt::RecordingNotifications> notices =
        std::make_shared<rt::RecordingNotifications>();

    void SetUp() override {
        host.clock().setTimeZone("Europe/London");
        rt::LocalNotifications::install(notices);
        AppScenarioBase::SetUp();
    }
    void TearDown() override {
        AppScenarioBase::TearDown();
        rt::LocalNotifications::reset();
    }
    // Tuesday 22 December 2026, local time.
    void setDecemberTime(int hour, int minute) {
        host.clock().setLocal(rt::LocalDateTime{
            .year = 2026, .month = 12, .day = 22, .hour = hour, .minute = minute});
    }

    // The intro's sheet waited for and skipped; home, once it has come in.
    void skipTheIntro() {
        ASSERT_TRUE(waitForScreen("IntroView")) << "the intro shows on every start";
        ASSERT_TRUE(waitFor([&] { return screen<frettle::IntroView>().isDisplayingHelp(); }))
            << "the logo sheet folds into the onboarding pages";
        host.advance(1000);
        press(*screen<frettle::IntroView>().skipButton());
        ASSERT_TRUE(waitForScreen("HomeView"));
        host.advance(3000);
    }
    // Home's add button, the text typed and OK: the confirmation is up.
    void writeDown(const std::string& text) {
        press(*screen<frettle::HomeView>().addButton());
        ASSERT_TRUE(waitForScreen("AddWorryView"));
        ASSERT_TRUE(waitFor([&] {
            return screen<frettle::AddWorryView>().nativeText() != nullptr;
        })) << "the text field opens with the screen";
        host.advance(500);
        ASSERT_TRUE(host.typeText(text)) << "no field has the focus";
        host.advance(200);
        ASSERT_TRUE(screen<frettle::AddWorryView>().okButton()->enabled());
        press(*screen<frettle::AddWorryView>().okButton());
        ASSERT_TRUE(
            waitFor([&] { return screen<frettle::AddWorryView>().addWorryCompleteShowing(); }));
        host.advance(1500);
    }
    // The confirmation's button: the screen after it is in.
    void leaveTheConfirmation() {
        press(*screen<frettle::AddWorryView>().completeButton());
        ASSERT_TRUE(waitFor([&] { return current() != "AddWorryView"; }));
        host.advance(2000);
    }
};

}  // namespace frettle_test
